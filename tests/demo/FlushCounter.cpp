// glFlush, counted on its way to OpenGL.
#include "tests/demo/FlushCounter.h"

extern "C" void __real_glFlush();

namespace {
int g_flushes = 0;
}  // namespace

namespace flushcount {

int flushes() { return g_flushes; }

}  // namespace flushcount

extern "C" void __wrap_glFlush() {
    ++g_flushes;
    __real_glFlush();
}
