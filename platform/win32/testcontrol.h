// Test control of the win32 stand-in: a tick source the test drives, a record of
// the message boxes shown (answered at once, no modal wait), scripted answers for
// dialogs, and hooks that run inside the message loop at a given tick.
// Program code never includes this header.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/win32.h"

namespace win32test {

// ---- Message boxes ----

struct MessageBoxRecord {
    bool hadOwner;
    std::string text;
    std::string caption;
    UINT type;
};

// From now on message boxes are recorded and return IDOK at once, with no window.
void recordMessageBoxes(bool on);
// The boxes recorded since the last call; clears the record.
std::vector<MessageBoxRecord> takeMessageBoxes();
// fn runs while each recorded box is up, as a user or the system could act
// then (an empty fn: none). reset() clears it.
void onMessageBox(std::function<void(const MessageBoxRecord&)> fn);

// ---- Stop signals ----

// Raises SIGTERM in this process, with the stand-in's handlers installed.
void raiseStopSignal();

// ---- Tick source ----

enum class TickMode {
    Real,         // milliseconds since the process started
    Manual,       // only setTicks / advanceTicks move the count
    AutoAdvance,  // like Manual, but a message loop with nothing to do jumps
                  // to the next timer or hook instead of waiting
};
void setTickMode(TickMode mode);
void setTicks(DWORD ticks);
void advanceTicks(DWORD ms);

// ---- Hooks inside the message loop ----

// fn runs on the GUI thread from GetMessageA once GetTickCount() >= tick.
void runAt(DWORD tick, std::function<void()> fn);
void clearHooks();
// Input as the window system would deliver it to the top-level window: a key
// press and release (a virtual-key code), a new client size, the close box.
void pressKey(HWND window, int virtualKey);
void resizeClient(HWND window, int width, int height);
void clickCloseBox(HWND window);
// The top-level window created last that still exists (null when none).
HWND currentTopWindow();

// ---- Dialogs ----

// The next DialogBoxParamA shows nothing: after WM_INITDIALOG it clicks these
// control ids in order, as a user would (auto radio buttons and check boxes
// change state before the WM_COMMAND). IDOK is also Enter, IDCANCEL also Esc
// and the close box. A script that runs out before EndDialog makes the call
// return -1. kStopSignal in the script raises SIGTERM at that point.
constexpr int kStopSignal = -1000;
void scriptDialogAnswers(std::vector<int> controlIds);
// The next scripted dialog first picks this row of combo box controlId (after
// WM_INITDIALOG, before the clicks), as a user choosing from the list would; a
// row the list does not have leaves no row selected.
void scriptComboSelection(int controlId, int row);

struct ControlState {
    bool checked = false;
    bool enabled = true;
    std::vector<std::string> rows;  // combo boxes
    int selection = -1;             // combo boxes
};

struct DialogRecord {
    std::string caption;
    bool initialised = false;  // WM_INITDIALOG was sent
    bool ended = false;        // EndDialog was called
    INT_PTR result = -1;       // DialogBoxParamA's result
    std::map<int, ControlState> controls;  // by id, as the dialog closed
};
// The last scripted dialog.
DialogRecord lastDialog();

// ---- Pixel formats ----

// Whether the display offers a pixel format for ChoosePixelFormat, and whether
// SetPixelFormat succeeds. Both true by default.
void setPixelFormatAvailable(bool available);
void setPixelFormatSettable(bool settable);
// Whether wglCreateContext can make a context (true by default).
void setContextCreatable(bool creatable);

// ---- Default handling ----

// Messages (message, wParam) that reached DefWindowProcA since the last call.
void recordDefaultHandling(bool on);
std::vector<std::pair<UINT, WPARAM>> takeDefaultHandled();

// ---- Frames ----

// fn runs in every SwapBuffers that swaps, with the frame drawn and the context
// current, just before the buffers swap (an empty fn: none). reset() clears it.
void onSwapBuffers(std::function<void()> fn);

// ---- Display ----

// The display mode last applied by ChangeDisplaySettingsA (0 x 0: the desktop).
void currentDisplayMode(int* width, int* height);
// Sizes the display offers besides its own modes (the offscreen driver has only
// one). A change to one of them is recorded as the current mode but not applied
// to SDL, so windows keep the size they were made with.
void offerDisplayModes(std::vector<std::pair<int, int>> sizes);

struct DisplayModeChange {
    bool desktop = false;  // called with no mode: the stored desktop mode
    int width = 0, height = 0, bitsPerPixel = 0;  // of the mode passed
    DWORD flags = 0;
    LONG result = 0;
};
// Every ChangeDisplaySettingsA call since the last call, in order; clears the record.
std::vector<DisplayModeChange> takeDisplayModeChanges();

// Forgets every window, timer, queued message and script, and sets the tick
// source back to Real; for tests that run WinMain more than once.
void reset();

}  // namespace win32test
