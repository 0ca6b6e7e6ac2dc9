// The message queue and loop. Window-system events become posted messages;
// GetMessageA hands out, in order, posted and input messages, the quit message,
// WM_PAINT for an invalid window, and WM_TIMER for a due timer, and otherwise
// waits. SendMessageA calls the window procedure at once.
#include <deque>

#include "platform/win32/internal.h"
#include "platform/win32/testcontrol.h"

namespace {

// Posted messages in FIFO order. GetMessageA drops any entry whose window is gone, and
// TranslateMessage puts WM_CHAR at the front so it is retrieved next.
std::deque<MSG> g_posted;
// Set by PostQuitMessage. WM_QUIT is handed out only once the posted queue is empty, so every
// message already posted comes first.
bool g_quitPending = false;
int g_quitCode = 0;
// Makes a stop request act once; resetMessages clears it for the next run.
bool g_stopDelivered = false;

struct KeyName {
    SDL_Keycode sdl;
    int vk;
};
// Two SDL keys map to VK_RETURN, so sdlKeyOf(VK_RETURN) gives SDLK_RETURN, the first match.
const KeyName kKeys[] = {
    {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN}, {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},       {SDLK_SPACE, VK_SPACE},   {SDLK_LEFT, VK_LEFT},       {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},   {SDLK_DOWN, VK_DOWN},
};

// The virtual-key code of an SDL key, 0 for keys the program has no name for.
int virtualKeyOf(SDL_Keycode key) {
    for (const KeyName& k : kKeys) {
        if (k.sdl == key) return k.vk;
    }
    // SDL letter keys are lowercase and contiguous, so SDLK_c becomes 'A' + 2 = 'C', the uppercase
    // virtual-key code.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
    return 0;
}

SDL_Keycode sdlKeyOf(int vk) {
    for (const KeyName& k : kKeys) {
        if (k.vk == vk) return k.sdl;
    }
    if (vk >= 'A' && vk <= 'Z') return SDLK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return SDLK_0 + (vk - '0');
    // Only F1 to F12 map back, matching the range virtualKeyOf accepts.
    if (vk >= VK_F1 && vk < VK_F1 + 12) return SDLK_F1 + (vk - VK_F1);
    return SDLK_UNKNOWN;
}

void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    // The message time is the tick at posting, not at retrieval.
    m.time = GetTickCount();
    g_posted.push_back(m);
}

void translateEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Falls back to the newest top window when the event's window id names no known window.
        HWND w = win32::windowOfSdlId(e.key.windowID);
        if (!w) w = win32test::currentTopWindow();
        const int vk = virtualKeyOf(e.key.keysym.sym);
        if (!w || vk == 0) return;
        // Repeat count 1, the scan code, and for a held key the previous state.
        LPARAM info = 1 | (static_cast<LPARAM>(e.key.keysym.scancode & 0xFF) << 16);
        if (e.type == SDL_KEYUP) info |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
        if (e.type == SDL_KEYDOWN && e.key.repeat) info |= LPARAM(1) << 30;
        post(w, e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), info);
        return;
    }
    case SDL_WINDOWEVENT: {
        HWND w = win32::windowOfSdlId(e.window.windowID);
        if (!w) return;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            // A new size is reported and invalidates the window so WM_PAINT follows; minimising
            // reports without invalidating.
            win32::reportClientSize(w, false);
            win32::setInvalid(w, true);
            return;
        case SDL_WINDOWEVENT_MINIMIZED:
            win32::reportClientSize(w, true);
            return;
        case SDL_WINDOWEVENT_EXPOSED:
            win32::setInvalid(w, true);
            return;
        case SDL_WINDOWEVENT_CLOSE:
            post(w, WM_CLOSE, 0, 0);
            return;
        default:
            return;
        }
    }
    case SDL_QUIT:  // a signal, or the session closing
        // The session closing is treated as the close box of every top window.
        win32::forEachTopWindow([](HWND w) { post(w, WM_CLOSE, 0, 0); });
        return;
    default:
        return;
    }
}

// A stop signal ends the loop as closing every window would; with no window
// left to close, the loop ends at once.
void deliverStop() {
    // Acts once per stop request, the first time GetMessageA runs after it.
    if (g_stopDelivered || !win32::stopRequested()) return;
    g_stopDelivered = true;
    bool anyWindow = false;
    win32::forEachTopWindow([&](HWND w) {
        anyWindow = true;
        post(w, WM_CLOSE, 0, 0);
    });
    if (!anyWindow) PostQuitMessage(0);
}

void pumpEvents() {
    // Without SDL video there are no window-system events to read.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) translateEvent(e);
}

}  // namespace

BOOL GetMessageA(MSG* msg, HWND, UINT, UINT) {
    if (!msg) return -1;
    // Once the loop runs, endStartUpIfStopped no longer ends the process; a stop closes the
    // windows instead.
    win32::noteMessageLoopRunning();
    for (;;) {
        // Each pass tries, in order: hooks, events, stop, posted messages, quit, paint, then
        // timers. Input therefore comes before WM_PAINT, and WM_PAINT before WM_TIMER.
        win32::runDueHooks();
        pumpEvents();
        deliverStop();
        while (!g_posted.empty()) {
            *msg = g_posted.front();
            g_posted.pop_front();
            // Messages with no window, posted through PostMessageA, are returned too; a posted
            // WM_QUIT makes the call return 0.
            if (win32::isLiveWindow(msg->hwnd) || msg->hwnd == nullptr) return msg->message == WM_QUIT ? 0 : 1;
            // a message for a window that is gone is dropped
        }
        if (g_quitPending) {
            g_quitPending = false;
            *msg = MSG{};
            msg->message = WM_QUIT;
            msg->wParam = static_cast<WPARAM>(g_quitCode);
            msg->time = GetTickCount();
            return 0;
        }
        // Only the first invalid top window in forEachTopWindow's order gets WM_PAINT this pass.
        HWND invalid = nullptr;
        win32::forEachTopWindow([&](HWND w) {
            if (!invalid && win32::isInvalid(w)) invalid = w;
        });
        if (invalid) {
            *msg = MSG{};
            msg->hwnd = invalid;
            msg->message = WM_PAINT;
            msg->time = GetTickCount();
            return 1;
        }
        if (win32::takeDueTimer(msg)) return 1;

        DWORD timerDue = 0, hookDue = 0;
        const bool haveTimer = win32::nextTimerDue(&timerDue);
        const bool haveHook = win32::nextHookDue(&hookDue);
        DWORD due = haveTimer ? timerDue : hookDue;
        // A signed difference copes with the clock wrapping. With timerDue 0xFFFFFFF0 and hookDue
        // 0x10, hookDue - timerDue is +0x20, so the timer stays the earlier.
        if (haveTimer && haveHook && static_cast<int32_t>(hookDue - timerDue) < 0) due = hookDue;
        // With neither pending, due is 0 but ignored, since haveDue is false.
        win32::waitUntil(due, haveTimer || haveHook);
    }
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    const int vk = static_cast<int>(msg->wParam);
    int ch = 0;
    // These virtual-key codes equal their ASCII characters, for example VK_RETURN is 0x0D, the
    // carriage return.
    if (vk == VK_ESCAPE || vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB || vk == VK_SPACE) {
        ch = vk;
    } else if (vk >= '0' && vk <= '9') {
        ch = vk;
    } else if (vk >= 'A' && vk <= 'Z') {
        // Shift or Caps Lock gives uppercase; without either, 'Q' becomes 'q'.
        const bool shift = SDL_WasInit(SDL_INIT_VIDEO) && (SDL_GetModState() & (KMOD_SHIFT | KMOD_CAPS));
        ch = shift ? vk : vk - 'A' + 'a';
    }
    if (ch == 0) return FALSE;
    MSG c = *msg;
    c.message = WM_CHAR;
    c.wParam = static_cast<WPARAM>(ch);
    // Placed ahead of anything already queued, so it directly follows its WM_KEYDOWN.
    g_posted.push_front(c);  // the next message retrieved
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg || !win32::isLiveWindow(msg->hwnd)) return 0;
    // A queued WM_PAINT for a window no longer invalid is dropped and returns 0.
    if (msg->message == WM_PAINT && !win32::isInvalid(msg->hwnd)) return 0;
    return msg->hwnd->send(msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!win32::isLiveWindow(window)) return 0;
    return window->send(message, wParam, lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window is accepted: the message is handed back with no window.
    if (window && !win32::isLiveWindow(window)) return FALSE;
    post(window, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    g_quitPending = true;
    // A later call replaces the exit code.
    g_quitCode = exitCode;
}

namespace win32test {

// Both events go into SDL's queue with no repeat flag; they become WM_KEYDOWN and WM_KEYUP at the
// next pumpEvents.
void pressKey(HWND window, int virtualKey) {
    SDL_Window* sdl = win32::sdlWindowOf(window);
    const SDL_Keycode key = sdlKeyOf(virtualKey);
    if (!sdl || key == SDLK_UNKNOWN) return;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(sdl);
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void resizeClient(HWND window, int width, int height) {
    // The new size reaches the program only when SDL's size event is pumped.
    if (SDL_Window* sdl = win32::sdlWindowOf(window)) SDL_SetWindowSize(sdl, width, height);
}

void clickCloseBox(HWND window) {
    SDL_Window* sdl = win32::sdlWindowOf(window);
    if (!sdl) return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(sdl);
    SDL_PushEvent(&e);
}

void resetMessages() {
    g_posted.clear();
    g_quitPending = false;
    g_quitCode = 0;
    g_stopDelivered = false;
    // Discards pending SDL events so input from an earlier run cannot reach the next one.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}  // namespace win32test
