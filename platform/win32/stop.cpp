// Stop requests from outside (SIGINT, SIGTERM). The handler only records the
// request and makes a pipe readable; each place that can wait acts on it: the
// message loop closes the top-level windows (as the close box does), a dialog
// ends as its Cancel button would, a message box closes, and start-up, which
// runs no message loop, ends the process at its next box or frame with the
// display mode put back, as the system does for a process that ends.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/win32/internal.h"
#include "platform/win32/testcontrol.h"

namespace {

// Set in the handler, which may run on any thread (the audio device's, the
// toolkit's), and read on the main one: a lock-free atomic is both safe to
// touch in a signal handler and free of a data race.
std::atomic<int> g_stopped{0};
static_assert(std::atomic<int>::is_always_lock_free, "the stop flag is set in a signal handler");
int g_wake[2] = {-1, -1};  // read end, write end
bool g_loopRunning = false;

extern "C" void onStopSignal(int) {
    const int saved = errno;
    g_stopped.store(1);
    if (g_wake[1] >= 0) {
        const char byte = 1;
        ssize_t ignored = ::write(g_wake[1], &byte, 1);  // a full pipe is readable already
        (void)ignored;
    }
    errno = saved;
}

void drainWake() {
    if (g_wake[0] < 0) return;
    char bytes[64];
    while (::read(g_wake[0], bytes, sizeof bytes) > 0) {
    }
}

}  // namespace

namespace win32 {

void installStopHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // SDL would otherwise turn the signals into a quit event that only the
    // message loop reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (::pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) g_wake[0] = g_wake[1] = -1;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stopRequested() { return g_stopped.load() != 0; }

int stopWakeFd() { return g_wake[0]; }

void noteMessageLoopRunning() { g_loopRunning = true; }

void endStartUpIfStopped() {
    if (!stopRequested() || g_loopRunning) return;
    if (SDL_WasInit(SDL_INIT_VIDEO)) ChangeDisplaySettingsA(nullptr, 0);
    // Closes the audio device (its thread with it) and the windows.
    if (SDL_WasInit(0)) SDL_Quit();
    std::fflush(nullptr);
    // Not exit(): the program's globals are mid-way through start-up, and their
    // destructors would run against one another.
    std::quick_exit(0);
}

}  // namespace win32

namespace win32test {

void raiseStopSignal() {
    win32::installStopHandlers();
    std::raise(SIGTERM);
}

void resetStop() {
    g_stopped.store(0);
    g_loopRunning = false;
    drainWake();
}

}  // namespace win32test
