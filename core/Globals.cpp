// The global managers, defined in one place so that they are built in this order
// before the entry runs and destroyed in the reverse order at exit: timeline,
// extension loader, texture manager, render-state cache, data archive, and then
// the constant orientation quaternions and 3x3 matrices.
#include "core/ExtensionLoader.h"
#include "core/RenderStateCache.h"
#include "core/Timeline.h"
#include "resources/DataArchive.h"
#include "resources/TextureManager.h"

Timeline g_timeline;
ExtensionLoader g_extensionLoader;
TextureManager g_textureManager;
RenderStateCache g_renderStateCache;
DataArchive g_dataArchive;

// Built last, after the managers above: the constant orientation quaternions and 3x3 matrices.
#include "math/Matrix3.h"
#include "math/OrientationQuaternion.h"

const OrientationQuaternion OrientationQuaternion::ZERO(0.0f, 0.0f, 0.0f, 0.0f);
const OrientationQuaternion OrientationQuaternion::IDENTITY(1.0f, 0.0f, 0.0f, 0.0f);
const Matrix3 Matrix3::ZERO(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const Matrix3 Matrix3::IDENTITY(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
