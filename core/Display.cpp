// The letter-box band, matrix reset, buffer swap and display-mode change.
#include "core/Display.h"

#include <cstring>

#include "core/DemoGlobals.h"
#include "core/GlApi.h"

// With 640 x 480 the band is 640 wide and 320 high and starts 80 pixels up. When g_width / 2
// exceeds g_height, the offset goes negative and the band runs past both edges.
void setLetterBoxViewport() { glViewport(0, (g_height - g_width / 2) / 2, g_width, g_width / 2); }

void resetMatrices() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void swapBuffers(HDC* dc) {
    glFlush();
    SwapBuffers(*dc);
}

LONG setDisplayMode(int width, int height, int bitsPerPixel, DWORD flags) {
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof(mode));
    mode.dmSize = 148;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmBitsPerPel = static_cast<DWORD>(bitsPerPixel);
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    // The result is ChangeDisplaySettingsA's own code, DISP_CHANGE_SUCCESSFUL (0) when the mode
    // was set.
    return ChangeDisplaySettingsA(&mode, flags);
}
