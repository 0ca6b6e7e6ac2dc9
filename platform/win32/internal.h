// The stand-in's own view of its handles, shared by its files: what a window, a
// device context, a context and a module are. Program code never includes this.
#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <string>

#include "platform/win32/win32.h"

// Every kind of window (top-level windows, dialogs, dialog controls) answers
// SendMessageA through send().
struct HWND__ {
    virtual ~HWND__() = default;
    virtual LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    bool enabled = true;
};

struct HDC__ {
    HWND window = nullptr;  // null: the screen
    int pixelFormat = 0;    // 0 until SetPixelFormat
};

struct HGLRC__ {
    SDL_GLContext context = nullptr;
    HWND window = nullptr;
};

struct HICON__ {
    int width = 0;
    int height = 0;
    std::string rgba;  // width * height * 4 bytes, top row first
};

struct HINSTANCE__ {
    const Win32Resource* resources = nullptr;
    int count = 0;
};

namespace win32 {

// SDL's video subsystem, started on first use. False when it cannot start.
bool ensureVideo();
// GTK, started on first use. False when there is no display to show it on.
bool ensureGtk();

// Windows alive now; a handle that is not is ignored by every call.
bool isLiveWindow(HWND window);
void addLiveWindow(HWND window);
void removeLiveWindow(HWND window);

// Top-level windows of the message loop.
SDL_Window* sdlWindowOf(HWND window);
HWND windowOfSdlId(Uint32 id);
bool isInvalid(HWND window);
void setInvalid(HWND window, bool invalid);
// The top-level windows in creation order (for the paint search).
void forEachTopWindow(const std::function<void(HWND)>& fn);
// Sends WM_SIZE when the client size differs from the one last reported.
void reportClientSize(HWND window, bool minimized);
// Applies the display mode state to a full-screen window (after a mode change).
void applyDisplayMode(HWND window);
bool displayModeRequested(int* width, int* height);

// The bytes of resource (type, id) of the module, null when there is none.
const BYTE* findResource(HINSTANCE instance, WORD type, WORD id, DWORD* size);

// Timers: the earliest due tick, false when no timer runs.
bool nextTimerDue(DWORD* due);
// Takes one due timer message, false when none is due.
bool takeDueTimer(MSG* msg);
void killTimersOf(HWND window);

// Test hooks that are due (see testcontrol.h); the earliest pending one.
void runDueHooks();
bool nextHookDue(DWORD* due);
// Waits until `due` (or an input event) in real time; in virtual time the clock
// jumps there.
void waitUntil(DWORD due, bool haveDue);
// The messages reaching DefWindowProcA are recorded for tests while this is on.
void recordDefault(UINT message, WPARAM wParam);

// Stop signals (SIGINT, SIGTERM): installed before SDL or GTK start, so that
// neither takes them. stopRequested stays true from the first signal on, and
// stopWakeFd (the read end of a pipe; -1 when none could be made) is readable
// from then on, to wake a GTK main loop.
void installStopHandlers();
bool stopRequested();
int stopWakeFd();
// While watched, a GTK main loop wakes on a stop signal, and answers `box` (a
// GtkDialog, or null) as its close box would.
unsigned watchStopInGtk(void* box);
void unwatchStopInGtk(unsigned watch);
// GetMessageA has been called: from then on the message loop acts on a stop.
void noteMessageLoopRunning();
// Before the message loop runs, a stop ends the process here with exit code 0,
// the display mode put back and the audio device closed; otherwise returns.
void endStartUpIfStopped();

}  // namespace win32
