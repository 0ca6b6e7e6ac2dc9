// The global managers that hold resources: the texture manager and the data
// archive, built in the program's fixed order (core/GlobalOrder.h).
#include "core/GlobalOrder.h"
#include "resources/DataArchive.h"
#include "resources/TextureManager.h"

TextureManager g_textureManager ZZ_GLOBAL_ORDER(kTextureManagerOrder);
DataArchive g_dataArchive ZZ_GLOBAL_ORDER(kDataArchiveOrder);
