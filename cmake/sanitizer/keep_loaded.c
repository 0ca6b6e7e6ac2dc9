/* Linked, in a sanitizer build, into every program that links a library making
   OpenGL contexts (the win32 stand-in, the headless harness). SDL opens the EGL
   and GL libraries when a window wants a context and closes them again, and
   Mesa does the same with its drivers; the leak report at exit could then name
   neither the library nor its functions, and no suppression could match them.
   This opens them once more, never to be unloaded, before anything else runs.
   A library that is not installed is passed over. */
#include <dlfcn.h>
#include <stddef.h>

#ifndef ZZ_DRI_DRIVER_DIR
#define ZZ_DRI_DRIVER_DIR "/usr/lib/dri"
#endif

__attribute__((constructor)) static void keepRuntimeLibrariesLoaded(void) {
    static const char* const names[] = {
        "libEGL.so.1",
        "libEGL_mesa.so.0",
        "libGL.so.1",
        ZZ_DRI_DRIVER_DIR "/swrast_dri.so",
    };
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        dlopen(names[i], RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    }
}
