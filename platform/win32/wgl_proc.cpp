// wglGetProcAddress over SDL's GL lookup. Mesa hands out a callable stub for any
// "gl*" name, so a lookup alone would claim every extension: an entry point that
// belongs to an extension is only handed out when the current context lists it.
#include <SDL2/SDL.h>
#include <GL/gl.h>

#include <cstring>

#include "platform/win32/win32.h"

namespace {

struct ExtensionEntry {
    const char* suffix;     // the entry point name ends in this vendor suffix
    const char* prefix;     // and starts with this
    const char* extension;  // the extension that provides it
};

// Entry points of the extensions the program fetches, by name pattern.
const ExtensionEntry kExtensionEntries[] = {
    {"ARB", "glActiveTexture", "GL_ARB_multitexture"},
    {"ARB", "glClientActiveTexture", "GL_ARB_multitexture"},
    {"ARB", "glMultiTexCoord", "GL_ARB_multitexture"},
    {"EXT", "glLockArrays", "GL_EXT_compiled_vertex_array"},
    {"EXT", "glUnlockArrays", "GL_EXT_compiled_vertex_array"},
    {"NV", "glCombiner", "GL_NV_register_combiners"},
    {"NV", "glFinalCombiner", "GL_NV_register_combiners"},
    {"NV", "glGetCombiner", "GL_NV_register_combiners"},
    {"NV", "glGetFinalCombiner", "GL_NV_register_combiners"},
};

bool startsWith(const char* s, const char* prefix) {
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

bool endsWith(const char* s, const char* suffix) {
    size_t n = std::strlen(s), m = std::strlen(suffix);
    return n >= m && std::strcmp(s + n - m, suffix) == 0;
}

// Whole-word search in the space-separated extension string.
bool contextHasExtension(const char* extension) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list) return false;
    size_t len = std::strlen(extension);
    for (const char* p = list; (p = std::strstr(p, extension)) != nullptr; p += len) {
        bool startOk = p == list || p[-1] == ' ';
        bool endOk = p[len] == ' ' || p[len] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}

bool isVendorName(const char* name) {
    static const char* const kSuffixes[] = {"ARB", "EXT", "NV", "ATI", "SGIS", "SGIX", "MESA", "KHR", "APPLE", "IBM", "INTEL", "AMD", "OES", "3DFX"};
    for (const char* s : kSuffixes) {
        if (endsWith(name, s)) return true;
    }
    return false;
}

}  // namespace

PROC wglGetProcAddress(LPCSTR name) {
    if (!name || !startsWith(name, "gl") || startsWith(name, "glX") || SDL_GL_GetCurrentContext() == nullptr) {
        return nullptr;  // WGL names and calls without a context
    }
    for (const ExtensionEntry& e : kExtensionEntries) {
        if (startsWith(name, e.prefix) && endsWith(name, e.suffix)) {
            if (!contextHasExtension(e.extension)) return nullptr;
            return reinterpret_cast<PROC>(SDL_GL_GetProcAddress(name));
        }
    }
    // A vendor entry point whose extension we cannot tell is not handed out: a
    // stub for it would only fail when called.
    if (isVendorName(name)) return nullptr;
    return reinterpret_cast<PROC>(SDL_GL_GetProcAddress(name));
}
