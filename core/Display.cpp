// The letter-box band, matrix reset, buffer swap and display-mode change.
#include "core/Display.h"

#include <cstring>

#include "core/DemoGlobals.h"
#include "core/GlApi.h"

void setLetterBoxViewport() { glViewport(0, (g_height - g_width / 2) / 2, g_width, g_width / 2); }

void resetMatrices() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

namespace {

bool g_depthClear = false;  // the depth buffer holds only g_depthClearValue
bool g_passedOn = false;    // ... and an effect boundary has been crossed since that clear
bool g_untouched = false;   // the effect rendering now declared it wrote no depth
GLfloat g_depthClearValue = 1.0f;

}  // namespace

void swapBuffers(HDC* dc) {
    glFlush();
    SwapBuffers(*dc);
    depthUnknown();  // the depth buffer's contents after a swap are not promised
}

void clearDepthBuffer() {
    GLfloat value = 1.0f;
    GLboolean writable = GL_FALSE;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &value);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writable);
    const bool whole = !glIsEnabled(GL_SCISSOR_TEST);
    // Exact compare: the buffer holds exactly what the earlier clear wrote.
    if (g_depthClear && g_passedOn && writable && whole && value == g_depthClearValue) return;
    glClear(GL_DEPTH_BUFFER_BIT);
    g_depthClear = writable && whole;
    g_passedOn = false;
    g_depthClearValue = value;
}

void depthUntouched() { g_untouched = true; }

void depthUnknown() {
    g_depthClear = false;
    g_untouched = false;
}

void nextEffectRenders() {
    if (!g_untouched)
        g_depthClear = false;  // the effect that just rendered may have written depth
    else if (g_depthClear)
        g_passedOn = true;
    g_untouched = false;
}

LONG setDisplayMode(int width, int height, int bitsPerPixel, DWORD flags) {
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof(mode));
    mode.dmSize = 148;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmBitsPerPel = static_cast<DWORD>(bitsPerPixel);
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    return ChangeDisplaySettingsA(&mode, flags);
}
