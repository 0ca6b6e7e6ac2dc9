// The window procedure and the frame clock.
#include "demo/WindowProc.h"

#include "core/DemoGlobals.h"
#include "core/Display.h"
#include "core/GlApi.h"
#include "core/Timeline.h"
#include "platform/bass/bass.h"
#include "scene/NoiseTexture.h"

float g_now = 0.0f;

namespace {

UINT_PTR s_frameTimer = 0;  // the id SetTimer returned

// The WM_DESTROY teardown, in this order.
void teardown(HWND window) {
    if (!g_noSound) {
        BASS_Stop();
        BASS_StreamFree(g_musicStream);
        BASS_Free();
    }
    ChangeDisplaySettingsA(nullptr, 0);  // the stored desktop mode, in windowed mode too
    g_timeline.clear();                  // effects hand their textures back while the context is current
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(g_hglrc);
    g_hglrc = nullptr;  // late paint and size messages get the default handling
    KillTimer(window, s_frameTimer);
    PostQuitMessage(0);
}

}  // namespace

float frameClock(DWORD ticks) {
    return static_cast<float>(static_cast<double>(ticks) * static_cast<double>(0.001f));
}

LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        s_frameTimer = SetTimer(window, kFrameTimerId, kFrameTimerPeriod, nullptr);
        return 0;
    case WM_TIMER:
        // g_now is the clock of the last painted frame: the demo ends at the
        // first tick after a frame more than 315 s into the timeline.
        if (g_now - g_timeline.startTime > kDemoLength) SendMessageA(window, WM_DESTROY, 0, 0);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_PAINT:
        if (!g_hglrc) break;
        {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            paintFrame(&g_hdc);
            EndPaint(window, &paint);
        }
        return 0;
    case WM_SIZE:
        if (!g_hglrc) break;
        g_width = LOWORD(lParam);
        g_height = HIWORD(lParam);
        resizeViewport();
        return 0;
    case WM_CHAR:
        if (wParam != 27) break;  // Esc
        shutdownDemo();
        DestroyWindow(window);
        return 0;
    case WM_KEYDOWN:
        if (wParam != VK_F1) break;
        return 0;  // F1 is swallowed
    case WM_DESTROY:
        teardown(window);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void paintFrame(HDC* dc) {
    if (!g_noSound) BASS_ChannelGetData(g_musicStream, g_spectrum, BASS_DATA_FFT512);
    g_now = frameClock(GetTickCount());
    g_timeline.render(g_now);
    swapBuffers(dc);
}

void shutdownDemo() {
    delete g_particleTexture;
    g_particleTexture = nullptr;
    delete[] g_spectrum;
    g_spectrum = nullptr;
    if (g_fullscreen) setDisplayMode(g_desktopWidth, g_desktopHeight, 32, 0);
}

void resizeViewport() {
    setLetterBoxViewport();
    resetMatrices();
}
