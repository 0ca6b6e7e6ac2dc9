// Display modes: ChangeDisplaySettingsA records the mode that full-screen
// windows use and applies it to those that exist; no mode means the desktop.
// Tests may offer sizes of their own, which are recorded as set but never
// applied to SDL.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/win32/internal.h"
#include "platform/win32/testcontrol.h"

namespace {

// False means the desktop mode; the width and height that follow count only while this flag is
// true.
bool g_modeSet = false;
bool g_modeIsTestMode = false;  // one of the sizes a test offers
int g_modeWidth = 0;
int g_modeHeight = 0;
std::vector<std::pair<int, int>> g_testModes;
// Every ChangeDisplaySettingsA call, successful or not, in order, until a test takes them.
std::vector<win32test::DisplayModeChange> g_changes;

bool testOffers(int width, int height) {
    return std::find(g_testModes.begin(), g_testModes.end(), std::make_pair(width, height)) != g_testModes.end();
}

bool displayOffers(int width, int height) {
    // Only display 0 is searched, and only width and height are compared.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w == width && mode.h == height) return true;
    }
    return false;
}

}  // namespace

namespace win32 {

bool displayModeRequested(int* width, int* height) {
    // A test-offered mode is recorded but not reported, so windows are never resized to a size SDL
    // cannot show.
    if (!g_modeSet || g_modeIsTestMode) return false;
    *width = g_modeWidth;
    *height = g_modeHeight;
    return true;
}

}  // namespace win32

namespace {

LONG changeDisplayMode(DEVMODEA* mode) {
    // If SDL video cannot start, the call fails before any state changes; it is still recorded by
    // ChangeDisplaySettingsA.
    if (!win32::ensureVideo()) return DISP_CHANGE_FAILED;
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(0, &desktop);
    // A null mode, or one the size of the desktop (for example 1920 by 1080 on a 1920 by 1080
    // desktop), returns to the desktop.
    const bool toDesktop = mode == nullptr ||
                           (static_cast<int>(mode->dmPelsWidth) == desktop.w &&
                            static_cast<int>(mode->dmPelsHeight) == desktop.h);
    LONG result = DISP_CHANGE_SUCCESSFUL;
    if (toDesktop) {
        g_modeSet = false;
    } else {
        const DWORD needed = DM_PELSWIDTH | DM_PELSHEIGHT;
        // Both size fields must be marked present, and the 16384 cap keeps the conversions to int
        // positive.
        if ((mode->dmFields & needed) != needed || mode->dmPelsWidth > 16384 || mode->dmPelsHeight > 16384) {
            return DISP_CHANGE_BADMODE;
        }
        // Every mode here is true colour: bits per pixel are not matched.
        const int width = static_cast<int>(mode->dmPelsWidth), height = static_cast<int>(mode->dmPelsHeight);
        const bool testMode = testOffers(width, height);
        // Test-offered sizes are checked first, so they pass without SDL listing them.
        if (!testMode && !displayOffers(width, height)) return DISP_CHANGE_BADMODE;
        g_modeSet = true;
        g_modeIsTestMode = testMode;
        g_modeWidth = width;
        g_modeHeight = height;
    }
    // Every top-level window is brought in line, even when returning to the desktop.
    win32::forEachTopWindow([](HWND w) { win32::applyDisplayMode(w); });
    return result;
}

}  // namespace

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
    const LONG result = changeDisplayMode(mode);
    win32test::DisplayModeChange change;
    // Only a null mode counts as the desktop here, even when the requested size equals the
    // desktop's. The flags are only recorded, not acted on.
    change.desktop = mode == nullptr;
    if (mode) {
        change.width = static_cast<int>(mode->dmPelsWidth);
        change.height = static_cast<int>(mode->dmPelsHeight);
        change.bitsPerPixel = static_cast<int>(mode->dmBitsPerPel);
    }
    change.flags = flags;
    change.result = result;
    g_changes.push_back(change);
    return result;
}

namespace win32test {

// Reports 0 by 0 for the desktop; a test-offered mode is reported as set.
void currentDisplayMode(int* width, int* height) {
    *width = g_modeSet ? g_modeWidth : 0;
    *height = g_modeSet ? g_modeHeight : 0;
}

void offerDisplayModes(std::vector<std::pair<int, int>> sizes) { g_testModes = std::move(sizes); }

std::vector<DisplayModeChange> takeDisplayModeChanges() {
    std::vector<DisplayModeChange> changes;
    // Swapping empties the log, so each change is returned once.
    changes.swap(g_changes);
    return changes;
}

void resetDisplay() {
    g_modeSet = false;
    g_modeIsTestMode = false;
    g_testModes.clear();
    g_changes.clear();
}

}  // namespace win32test
