// The global managers, defined in one place so that they are built in this order
// before the entry runs and destroyed in the reverse order at exit: timeline,
// extension loader, texture manager, render-state cache, data archive, and then
// the constant orientation quaternions and 3x3 matrices.
#include "runtime/ExtensionLoader.h"
#include "runtime/RenderStateCache.h"
#include "runtime/Timeline.h"
#include "resources/DataArchive.h"

Timeline g_timeline;
ExtensionLoader g_extensionLoader;
RenderStateCache g_renderStateCache;
DataArchive g_dataArchive;
