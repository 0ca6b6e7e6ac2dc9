// The clock and the timers. GetTickCount counts milliseconds from the start of
// the process (or follows the tick source of a test); a timer is due every
// period from when it was set or last fired, and fires once however late it is.
#include <chrono>
#include <vector>

#include "platform/win32/internal.h"
#include "platform/win32/testcontrol.h"

namespace {

const auto g_processStart = std::chrono::steady_clock::now();

win32test::TickMode g_mode = win32test::TickMode::Real;
DWORD g_virtualTicks = 0;

struct Timer {
    HWND window;
    UINT_PTR id;
    DWORD period;  // ms
    DWORD due;     // tick of the next WM_TIMER
};
std::vector<Timer> g_timers;

struct Hook {
    DWORD tick;
    std::function<void()> fn;
};
std::vector<Hook> g_hooks;

// a is at or after b on the wrapping 32-bit clock.
bool reached(DWORD a, DWORD b) { return static_cast<int32_t>(a - b) >= 0; }

}  // namespace

DWORD GetTickCount() {
    if (g_mode != win32test::TickMode::Real) return g_virtualTicks;
    const auto elapsed = std::chrono::steady_clock::now() - g_processStart;
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC) {
    if (!win32::isLiveWindow(window)) return 0;
    const DWORD ms = period < 10 ? 10 : period;  // the shortest period the system gives
    for (Timer& t : g_timers) {
        if (t.window == window && t.id == id) {
            t.period = ms;
            t.due = GetTickCount() + ms;
            return id;
        }
    }
    g_timers.push_back({window, id, ms, GetTickCount() + ms});
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    for (auto it = g_timers.begin(); it != g_timers.end(); ++it) {
        if (it->window == window && it->id == id) {
            g_timers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

namespace win32 {

void killTimersOf(HWND window) {
    for (auto it = g_timers.begin(); it != g_timers.end();) {
        it = it->window == window ? g_timers.erase(it) : it + 1;
    }
}

bool nextTimerDue(DWORD* due) {
    bool any = false;
    const DWORD now = GetTickCount();
    for (const Timer& t : g_timers) {
        if (!any || static_cast<int32_t>((t.due - now) - (*due - now)) < 0) *due = t.due;
        any = true;
    }
    return any;
}

bool takeDueTimer(MSG* msg) {
    const DWORD now = GetTickCount();
    for (Timer& t : g_timers) {
        if (!reached(now, t.due)) continue;
        t.due = now + t.period;
        *msg = MSG{};
        msg->hwnd = t.window;
        msg->message = WM_TIMER;
        msg->wParam = t.id;
        msg->time = now;
        return true;
    }
    return false;
}

void runDueHooks() {
    for (;;) {
        const DWORD now = GetTickCount();
        auto it = g_hooks.begin();
        for (; it != g_hooks.end() && !reached(now, it->tick); ++it) {
        }
        if (it == g_hooks.end()) return;
        std::function<void()> fn = std::move(it->fn);
        g_hooks.erase(it);
        fn();  // may add hooks
    }
}

bool nextHookDue(DWORD* due) {
    if (g_hooks.empty()) return false;
    const DWORD now = GetTickCount();
    *due = g_hooks.front().tick;
    for (const Hook& h : g_hooks) {
        if (static_cast<int32_t>((h.tick - now) - (*due - now)) < 0) *due = h.tick;
    }
    return true;
}

void waitUntil(DWORD due, bool haveDue) {
    if (g_mode == win32test::TickMode::AutoAdvance && haveDue) {
        if (!reached(g_virtualTicks, due)) g_virtualTicks = due;
        return;
    }
    DWORD wait = 100;  // look at the window system at least this often
    if (g_mode == win32test::TickMode::Real && haveDue) {
        const int32_t left = static_cast<int32_t>(due - GetTickCount());
        wait = left <= 0 ? 0 : (left < 100 ? static_cast<DWORD>(left) : 100);
    }
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
    } else {
        SDL_Delay(wait);
    }
}

}  // namespace win32

namespace win32test {

void setTickMode(TickMode mode) {
    if (mode != TickMode::Real && g_mode == TickMode::Real) g_virtualTicks = GetTickCount();
    g_mode = mode;
}
void setTicks(DWORD ticks) { g_virtualTicks = ticks; }
void advanceTicks(DWORD ms) { g_virtualTicks += ms; }

void runAt(DWORD tick, std::function<void()> fn) { g_hooks.push_back({tick, std::move(fn)}); }
void clearHooks() { g_hooks.clear(); }

void resetTimers() {
    g_timers.clear();
    g_hooks.clear();
    g_mode = TickMode::Real;
}

}  // namespace win32test
