// The extension loader and its 31 entry-point pointers.
#include "core/ExtensionLoader.h"

#define ZZ_DEFINE_ENTRY_POINT(name, ret, params, required) PFN_##name name = nullptr;
ZZ_EXTENSION_ENTRY_POINTS(ZZ_DEFINE_ENTRY_POINT)
#undef ZZ_DEFINE_ENTRY_POINT

int ExtensionLoader::load() {
    // Presence is decided by the addresses alone; the string is kept, not parsed.
    extensions = glGetString(GL_EXTENSIONS);
    int allRequired = 1;
#define ZZ_FETCH_ENTRY_POINT(name, ret, params, required)                 \
    name = reinterpret_cast<PFN_##name>(wglGetProcAddress(#name));        \
    if ((required) && name == nullptr) allRequired = 0;
    ZZ_EXTENSION_ENTRY_POINTS(ZZ_FETCH_ENTRY_POINT)
#undef ZZ_FETCH_ENTRY_POINT
    return allRequired;
}
