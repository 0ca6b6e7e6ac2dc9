// The core's global managers: the timeline, the extension loader and the
// render-state cache, built in the program's fixed order (core/GlobalOrder.h).
#include "core/ExtensionLoader.h"
#include "core/GlobalOrder.h"
#include "core/RenderStateCache.h"
#include "core/Timeline.h"

Timeline g_timeline ZZ_GLOBAL_ORDER(kTimelineOrder);
ExtensionLoader g_extensionLoader ZZ_GLOBAL_ORDER(kExtensionLoaderOrder);
RenderStateCache g_renderStateCache ZZ_GLOBAL_ORDER(kRenderStateCacheOrder);
