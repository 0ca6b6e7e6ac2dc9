// The program's entry and start-up. Nothing before the message loop pumps
// messages: the timer, paint and key messages wait until the loop runs.
#include "demo/WinMain.h"

#include <cstdlib>
#include <cstring>

#include "core/DemoGlobals.h"
#include "core/Display.h"
#include "core/ExtensionLoader.h"
#include "core/GlApi.h"
#include "core/RenderStateCache.h"
#include "core/Timeline.h"
#include "demo/DemoScript.h"
#include "demo/DemoSettings.h"
#include "demo/Resources.h"
#include "demo/WindowProc.h"
#include "platform/bass/bass.h"
#include "platform/crt/Heap.h"
#include "resources/DataArchive.h"
#include "resources/TextureManager.h"
#include "scene/NoiseTexture.h"

#ifndef GL_TEXTURE_COMPRESSION_HINT_ARB
#define GL_TEXTURE_COMPRESSION_HINT_ARB 0x84EF
#endif

namespace {

constexpr char kMusicFile[] = "music/do_veziva.mp3";
constexpr DWORD kMixFrequency = 44100;
constexpr DWORD kInitFlags = 16;
constexpr DWORD kStreamFlags = 2;

// The ways out of start-up put back the display mode stored for the desktop, as
// the window procedure's teardown does: a changed mode must not outlive the run.
void restoreDesktopMode() { ChangeDisplaySettingsA(nullptr, 0); }

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    // The screen size, to restore on Esc.
    HDC screen = GetDC(nullptr);
    g_desktopWidth = GetDeviceCaps(screen, HORZRES);
    g_desktopHeight = GetDeviceCaps(screen, VERTRES);

    // The window class.
    WNDCLASSA windowClass;
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = windowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kProgramIconId));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = "OpenGL";
    RegisterClassA(&windowClass);

    // The settings dialog; quitting it ends the program before any window exists.
    DemoSettings settings;
    DialogBoxParamA(instance, MAKEINTRESOURCEA(kSettingsDialogId), nullptr, settingsDialogProc,
                    reinterpret_cast<LPARAM>(&settings));
    g_noSound = settings.noSound;
    g_fullscreen = settings.windowed == 0 ? 1 : 0;
    g_width = settings.width;
    g_height = settings.height;
    if (g_quitRequested) return 0;

    // The window: full screen after the mode change, or a 640 x 480 window. The
    // window procedure starts the frame timer on WM_CREATE, sent during creation.
    HWND window;
    const DWORD popup = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MAXIMIZE;
    if (g_fullscreen) {
        setDisplayMode(g_width, g_height, 32, CDS_FULLSCREEN);
        window = CreateWindowExA(0, "OpenGL", "zuZIRura", popup, 0, 0, g_width, g_height, nullptr, nullptr,
                                 instance, nullptr);
        ShowCursor(FALSE);
    } else {
        g_width = 640;
        g_height = 480;
        window = CreateWindowExA(0, "OpenGL", "zuZIRura", popup | WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                                 nullptr, instance, nullptr);
    }

    // Shown; the WM_SIZE sent so far finds no context, so the first viewport
    // comes from the settings size.
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    g_hdc = GetDC(window);

    // Pixel format and context. Without a context nothing could be drawn
    // and the demo would never reach its end, so that ends start-up as well.
    if (!setupPixelFormat(g_hdc)) {
        restoreDesktopMode();
        return 0;
    }
    g_hglrc = wglCreateContext(g_hdc);
    if (!g_hglrc) {
        MessageBoxA(WindowFromDC(g_hdc), "Failed to create OpenGL context.", "OpenGL application error",
                    MB_ICONERROR);
        restoreDesktopMode();
        return 0;
    }
    wglMakeCurrent(g_hdc, g_hglrc);

    // Start-up loading.
    loadDemoData();

    // Audio: the library always, the music unless sound is off.
    if (!BASS_Init(settings.device, kMixFrequency, kInitFlags, window)) {
        MessageBoxA(nullptr, "Can't initialize BASS digital sound system", "KVError", MB_ICONERROR);
    }
    if (!g_noSound) {
        g_musicStream = BASS_StreamCreateFile(FALSE, kMusicFile, 0, 0, kStreamFlags);
        if (!g_musicStream) {
            MessageBoxA(nullptr, "Error opening mp3 file: music/do_veziva.mp3", "KVError", MB_ICONERROR);
        }
    }

    // The loading screen and, behind it, the demo script.
    LoadingScreen* loadingScreen = new LoadingScreen();
    loadingScreen->show();
    buildDemoScript(*loadingScreen);

    // Every effect's init; the loading-screen pictures go.
    g_timeline.prepare();
    delete loadingScreen;
    onLoadingDone();
    crt::releaseFreedMemory();  // the memory the loading freed goes back to the system

    // Audio output, the clock (timeline time 0 from now), the music; music that
    // cannot play ends the program with code 1.
    BASS_Start();
    g_timeline.startTime = frameClock(GetTickCount());
    if (!g_noSound && !BASS_StreamPlay(g_musicStream, 0, 0)) {
        MessageBoxA(nullptr, "Error streaming music", "KVError", MB_ICONERROR);
        g_timeline.clear();  // while the context is current
        restoreDesktopMode();
        std::exit(1);
    }

    // The message loop; the window procedure plays the demo and ends the loop.
    MSG msg{};
    while (GetMessageA(&msg, nullptr, 0, 0) != 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }

    // The window's device context goes back; the exit code is the WM_QUIT code.
    ReleaseDC(window, g_hdc);
    return static_cast<int>(msg.wParam);
}

void loadDemoData() {
    g_particleTexture = new NoiseTexture("particle sys smoke", 32, 32);
    g_particleTexture->load();
    g_spectrum = new float[512]();
    g_extensionLoader.load();
    g_textureManager.init();
    g_renderStateCache.forceAll();

    glEnable(GL_RESCALE_NORMAL);
    glPolygonMode(GL_FRONT, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);

    setLetterBoxViewport();
    resetMatrices();

    // Both buffers black.
    for (int i = 0; i < 2; ++i) {
        glClear(GL_COLOR_BUFFER_BIT);
        swapBuffers(&g_hdc);
    }
    glHint(GL_TEXTURE_COMPRESSION_HINT_ARB, GL_NICEST);

    g_textureManager.addSearchPath("textures");

    // Without the archive start-up goes on, and every scene read from it stays empty.
    if (!g_dataArchive.open("scenes.dat")) {
        MessageBoxA(nullptr, "Couldn't open data file!", "Korvanel demo system error", MB_ICONERROR);
        return;
    }
    const char* const markedNames[] = {"vagg01.jpg",  "vagg02.jpg",   "vagg03.jpg",          "highhusslutthimmel.jpg",
                                       "facegloss.jpg", "bodeygloss.jpg", "waspflighthimmel.jpg"};
    for (const char* name : markedNames) g_textureManager.addMarkedName(name);
}

int setupPixelFormat(HDC dc) {
    PIXELFORMATDESCRIPTOR pfd;
    std::memset(&pfd, 0, sizeof(pfd));
    pfd.nSize = 40;
    pfd.nVersion = 1;
    // No PFD_DEPTH_DONTCARE: only formats with a depth buffer qualify.
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = static_cast<BYTE>(GetDeviceCaps(dc, BITSPIXEL));
    pfd.cStencilBits = 1;

    const int format = ChoosePixelFormat(dc, &pfd);
    if (format == 0) {
        MessageBoxA(WindowFromDC(dc), "Failed to find acceptable pixel format.", "OpenGL application error",
                    MB_ICONERROR);
        return 0;
    }
    if (!SetPixelFormat(dc, format, &pfd)) {
        MessageBoxA(WindowFromDC(dc), "Failed to set pixel format.", "OpenGL application error", MB_ICONERROR);
        return 0;
    }
    return 1;
}

int onLoadingDone() { return 1; }
