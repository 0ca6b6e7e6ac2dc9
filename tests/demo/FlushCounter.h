// Counts glFlush calls, the first half of every buffer swap of the runtime. The
// test program is linked with --wrap=glFlush, so each call from the program's
// libraries passes through here on its way to the real function.
#pragma once

namespace flushcount {

// glFlush calls since the program started.
int flushes();

}  // namespace flushcount
