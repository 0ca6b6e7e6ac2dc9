// Display modes: ChangeDisplaySettingsA records the mode that full-screen
// windows use and applies it to those that exist; no mode means the desktop.
#include "platform/win32/internal.h"
#include "platform/win32/testcontrol.h"

namespace {

bool g_modeSet = false;
int g_modeWidth = 0;
int g_modeHeight = 0;

bool displayOffers(int width, int height) {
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
    if (!g_modeSet) return false;
    *width = g_modeWidth;
    *height = g_modeHeight;
    return true;
}

}  // namespace win32

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD) {
    if (!win32::ensureVideo()) return DISP_CHANGE_FAILED;
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(0, &desktop);
    const bool toDesktop = mode == nullptr ||
                           (static_cast<int>(mode->dmPelsWidth) == desktop.w &&
                            static_cast<int>(mode->dmPelsHeight) == desktop.h);
    LONG result = DISP_CHANGE_SUCCESSFUL;
    if (toDesktop) {
        g_modeSet = false;
    } else {
        const DWORD needed = DM_PELSWIDTH | DM_PELSHEIGHT;
        if ((mode->dmFields & needed) != needed || mode->dmPelsWidth > 16384 || mode->dmPelsHeight > 16384) {
            return DISP_CHANGE_BADMODE;
        }
        // Every mode here is true colour: bits per pixel are not matched.
        const int width = static_cast<int>(mode->dmPelsWidth), height = static_cast<int>(mode->dmPelsHeight);
        if (!displayOffers(width, height)) return DISP_CHANGE_BADMODE;
        g_modeSet = true;
        g_modeWidth = width;
        g_modeHeight = height;
    }
    win32::forEachTopWindow([](HWND w) { win32::applyDisplayMode(w); });
    return result;
}

namespace win32test {

void currentDisplayMode(int* width, int* height) {
    *width = g_modeSet ? g_modeWidth : 0;
    *height = g_modeSet ? g_modeHeight : 0;
}

void resetDisplay() { g_modeSet = false; }

}  // namespace win32test
