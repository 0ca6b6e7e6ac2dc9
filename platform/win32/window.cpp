// Window classes and top-level windows over SDL: creation (WM_CREATE inside
// CreateWindowExA), showing (the first WM_SIZE), destruction (WM_DESTROY),
// the default window procedure, and the window's own device context.
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/internal.h"
#include "platform/win32/testcontrol.h"

namespace {

// A registered class. name is the class's own copy of the name, which findClass compares against;
// info is a copy of the caller's WNDCLASSA.
struct WindowClass {
    std::string name;
    WNDCLASSA info;
};

// The object behind a top-level HWND. Its dc field is the window's own device context and points
// back to it, so GetDC, BeginPaint and WindowFromDC can move between handle and context.
struct TopWindow : HWND__ {
    WNDPROC proc = nullptr;
    SDL_Window* sdl = nullptr;
    HDC__ dc;
    bool shown = false;
    bool invalid = false;
    // Starts at -1 so the first reportClientSize always differs and sends WM_SIZE, even a 0 by 0
    // one.
    int reportedWidth = -1;  // client size of the last WM_SIZE
    int reportedHeight = -1;
    // Decided once in CreateWindowExA. applyDisplayMode and DestroyWindow act on the display mode
    // only when it is set.
    bool fullscreen = false;  // wants the mode set by ChangeDisplaySettingsA

    // With no procedure the answer is 0, so WM_CREATE counts as success, because only -1 fails it.
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) override {
        return proc ? proc(this, message, wParam, lParam) : 0;
    }
};

std::vector<WindowClass> g_classes;
// May also hold handles that are not top windows, because addLiveWindow is exported. topWindow
// therefore checks this set first and g_topWindows second, and a destroyed handle is never
// dereferenced.
std::set<HWND> g_live;
// Newest last. currentTopWindow walks it backwards.
std::vector<TopWindow*> g_topWindows;  // creation order
HDC__ g_screenDc;
// The ShowCursor display counter. The cursor is visible while it is 0 or more.
int g_cursorCount = 0;
bool g_recordDefault = false;
std::vector<std::pair<UINT, WPARAM>> g_defaultHandled;

// Null for a handle that is not live, or that is live but is not a top window.
TopWindow* topWindow(HWND window) {
    if (!win32::isLiveWindow(window)) return nullptr;
    auto it = std::find(g_topWindows.begin(), g_topWindows.end(), window);
    return it == g_topWindows.end() ? nullptr : *it;
}

// A null name on either side never matches.
bool sameName(const char* a, const char* b) {
    return a && b && SDL_strcasecmp(a, b) == 0;  // class names ignore case
}

const WindowClass* findClass(const char* name) {
    for (const WindowClass& c : g_classes) {
        if (sameName(c.name.c_str(), name)) return &c;
    }
    return nullptr;
}

// An icon resource as an SDL surface for the window's title bar.
void setWindowIcon(SDL_Window* sdl, HICON icon) {
    if (!icon || icon->rgba.empty()) return;
    // The surface wraps icon->rgba without copying it, at a pitch of width * 4 (128 bytes for a
    // 32-pixel row). It is freed as soon as it has been set.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<char*>(icon->rgba.data()), icon->width, icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(sdl, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

namespace win32 {

// Stop handlers are installed on every call. A failed video init leaves ok false, so the next call
// tries again.
bool ensureVideo() {
    static bool ok = false;
    installStopHandlers();
    if (!ok) ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return ok;
}

bool isLiveWindow(HWND window) { return window && g_live.count(window) != 0; }
void addLiveWindow(HWND window) { g_live.insert(window); }
void removeLiveWindow(HWND window) { g_live.erase(window); }

SDL_Window* sdlWindowOf(HWND window) {
    TopWindow* w = topWindow(window);
    return w ? w->sdl : nullptr;
}

// Maps an SDL event's window id back to its handle by a linear search of the top windows.
HWND windowOfSdlId(Uint32 id) {
    for (TopWindow* w : g_topWindows) {
        if (w->sdl && SDL_GetWindowID(w->sdl) == id) return w;
    }
    return nullptr;
}

// A hidden window never counts as invalid, so no WM_PAINT is sent for it.
bool isInvalid(HWND window) {
    TopWindow* w = topWindow(window);
    return w && w->shown && w->invalid;
}

void setInvalid(HWND window, bool invalid) {
    if (TopWindow* w = topWindow(window)) w->invalid = invalid;
}

// Walks a copy because fn may destroy windows and so erase them from g_topWindows. Each window is
// rechecked as live, so one destroyed by an earlier call is skipped.
void forEachTopWindow(const std::function<void(HWND)>& fn) {
    std::vector<TopWindow*> copy = g_topWindows;
    for (TopWindow* w : copy) {
        if (isLiveWindow(w)) fn(w);
    }
}

// Sends WM_SIZE only when the size differs from the last one reported; a minimized window reports
// 0 by 0. Example: restored at 800 by 600 gives lParam 0x02580320 (600 << 16 | 800), and a second
// identical call sends nothing.
void reportClientSize(HWND window, bool minimized) {
    TopWindow* w = topWindow(window);
    if (!w || !w->sdl) return;
    int width = 0, height = 0;
    if (!minimized) SDL_GetWindowSize(w->sdl, &width, &height);
    if (width == w->reportedWidth && height == w->reportedHeight) return;
    w->reportedWidth = width;
    w->reportedHeight = height;
    const WPARAM kind = minimized ? 1 : 0;  // SIZE_MINIMIZED, SIZE_RESTORED
    w->send(WM_SIZE, kind, MAKELPARAM(width, height));
}

// Only for a full-screen window. With a requested mode it keeps the display mode's other fields,
// replaces only the width and height, and enters exclusive full screen. With no request it leaves
// full screen.
void applyDisplayMode(HWND window) {
    TopWindow* w = topWindow(window);
    if (!w || !w->sdl || !w->fullscreen) return;
    int width = 0, height = 0;
    if (displayModeRequested(&width, &height)) {
        SDL_DisplayMode mode{};
        SDL_GetWindowDisplayMode(w->sdl, &mode);
        mode.w = width;
        mode.h = height;
        SDL_SetWindowDisplayMode(w->sdl, &mode);
        SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN);
    } else {
        SDL_SetWindowFullscreen(w->sdl, 0);
    }
}

// Returns the first entry with the same type and id and a bytes function; that function writes
// size.
const BYTE* findResource(HINSTANCE instance, WORD type, WORD id, DWORD* size) {
    if (!instance || !instance->resources) return nullptr;
    for (int i = 0; i < instance->count; ++i) {
        const Win32Resource& r = instance->resources[i];
        if (r.type == type && r.id == id && r.bytes) return r.bytes(size);
    }
    return nullptr;
}

// There is one static instance, and each call replaces its table, so every handle returned is the
// same object and sees the latest table.
HINSTANCE moduleInstance(const Win32Resource* table, int count) {
    static HINSTANCE__ instance;
    instance.resources = table;
    instance.count = count;
    return &instance;
}

void recordDefault(UINT message, WPARAM wParam) {
    if (g_recordDefault) g_defaultHandled.push_back({message, wParam});
}

}  // namespace win32

namespace win32test {

HWND currentTopWindow() {
    for (auto it = g_topWindows.rbegin(); it != g_topWindows.rend(); ++it) {
        if (win32::isLiveWindow(*it)) return *it;
    }
    return nullptr;
}

void recordDefaultHandling(bool on) { g_recordDefault = on; }

// The swap leaves the record empty for the next round.
std::vector<std::pair<UINT, WPARAM>> takeDefaultHandled() {
    std::vector<std::pair<UINT, WPARAM>> out;
    out.swap(g_defaultHandled);
    return out;
}

}  // namespace win32test

// Rejects a null class, a null or integer name, and a name already taken, compared ignoring case.
// The atom counts up from 0xC001 for the first class and restarts after resetWindows clears the
// classes.
WORD RegisterClassA(const WNDCLASSA* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName)) return 0;
    if (findClass(windowClass->lpszClassName)) return 0;
    g_classes.push_back({windowClass->lpszClassName, *windowClass});
    return static_cast<WORD>(0xC000 + g_classes.size());
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (!instance || !IS_INTRESOURCE(name)) return nullptr;  // system icons: the window system's own
    // The id is the low 16 bits of the integer resource name.
    const WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    DWORD size = 0;
    const BYTE* dib = win32::findResource(instance, RT_ICON, id, &size);
    // 40 is the size of BITMAPINFOHEADER. The header's own size field is checked against it below.
    if (!dib || size < 40) return nullptr;
    auto le32 = [&](DWORD at) {
        return static_cast<int32_t>(dib[at] | (dib[at + 1] << 8) | (dib[at + 2] << 16) | (static_cast<DWORD>(dib[at + 3]) << 24));
    };
    // Little-endian header fields: width at offset 4, height at 8, bits per pixel at 14.
    const int32_t width = le32(4), height = le32(8);
    const int bits = dib[14] | (dib[15] << 8);
    if (le32(0) != 40 || bits != 32 || width <= 0 || height <= 0 || width > 256 || height > 256) return nullptr;
    const DWORD rowBytes = static_cast<DWORD>(width) * 4;
    // Example: a 32 by 32 icon has 128-byte rows and needs at least 40 + 4096 = 4136 bytes. The
    // 256 limit keeps this product small.
    if (size < 40 + rowBytes * static_cast<DWORD>(height)) return nullptr;
    // Every call allocates a new icon, even for the same id, and all of them stay alive so the
    // handles stay valid.
    static std::vector<std::unique_ptr<HICON__>> icons;  // live for the process
    auto icon = std::make_unique<HICON__>();
    icon->width = width;
    icon->height = height;
    icon->rgba.resize(rowBytes * height);
    for (int y = 0; y < height; ++y) {
        // Output row y comes from DIB row height - 1 - y.
        const BYTE* src = dib + 40 + rowBytes * (height - 1 - y);  // bottom-up
        char* dst = &icon->rgba[rowBytes * y];
        for (int x = 0; x < width; ++x) {  // BGRA to RGBA
            dst[4 * x + 0] = static_cast<char>(src[4 * x + 2]);
            dst[4 * x + 1] = static_cast<char>(src[4 * x + 1]);
            dst[4 * x + 2] = static_cast<char>(src[4 * x + 0]);
            dst[4 * x + 3] = static_cast<char>(src[4 * x + 3]);
        }
    }
    icons.push_back(std::move(icon));
    return icons.back().get();
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // Only the standard arrow, which is SDL's default cursor.
    static HICON__ arrow;
    // A pointer comparison, which works because IDC_ARROW is an integer resource value. Every
    // match returns the same static object.
    if (instance == nullptr && name == IDC_ARROW) return &arrow;
    return nullptr;
}

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                     HWND, HMENU, HINSTANCE, void*) {
    const WindowClass* cls = findClass(className);
    if (!cls || !win32::ensureVideo() || width <= 0 || height <= 0) return nullptr;

    auto* w = new TopWindow;
    w->proc = cls->info.lpfnWndProc;
    w->dc.window = w;
    // All bits of WS_CAPTION are needed, so WS_BORDER alone counts as undecorated.
    const bool decorated = (style & WS_CAPTION) == WS_CAPTION;
    int modeWidth = 0, modeHeight = 0;
    // Full screen only for an undecorated popup, and only if a display mode has already been
    // requested when the window is created.
    w->fullscreen = !decorated && (style & WS_POPUP) && win32::displayModeRequested(&modeWidth, &modeHeight);

    // The one pixel format the window offers (see context.cpp): the GL
    // attributes have to be known when the window is made.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

    // Created hidden, so nothing appears before ShowWindow, whose first show sends WM_SIZE.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (decorated) {
        flags |= SDL_WINDOW_RESIZABLE;
    } else {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    const char* name = title && !IS_INTRESOURCE(title) ? title : "";
    // Decorated windows are centred and ignore x and y; undecorated ones use them.
    const int left = decorated ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : x;
    const int top = decorated ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : y;
    w->sdl = SDL_CreateWindow(name, left, top, width, height, flags);
    if (!w->sdl) {  // a display without 24-bit depth buffers
        // Retries with a 16-bit depth buffer; the other attributes stay as set above.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        w->sdl = SDL_CreateWindow(name, left, top, width, height, flags);
    }
    if (!w->sdl) {
        delete w;
        return nullptr;
    }
    setWindowIcon(w->sdl, cls->info.hIcon);
    // The window is registered as live and listed before applyDisplayMode and WM_CREATE, because
    // both look it up through topWindow and the procedure may pass the handle to other calls.
    win32::addLiveWindow(w);
    g_topWindows.push_back(w);
    win32::applyDisplayMode(w);

    // A WM_CREATE answer of -1 destroys the window, which also sends WM_DESTROY, and creation
    // fails with null.
    if (w->send(WM_CREATE, 0, 0) == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    return w;
}

// Returns the previous visibility. SW_HIDE hides the window; every other command shows it. The
// block below runs on each show that follows a hide, not only the first.
BOOL ShowWindow(HWND window, int showCommand) {
    TopWindow* w = topWindow(window);
    if (!w) return FALSE;
    const bool was = w->shown;
    if (showCommand == SW_HIDE) {
        SDL_HideWindow(w->sdl);
        w->shown = false;
        return was;
    }
    SDL_ShowWindow(w->sdl);
    if (!was) {
        w->shown = true;
        w->invalid = true;
        // The size given is the outer size of a decorated window: take the
        // frame off the client area once the window manager has framed it.
        int top = 0, left = 0, bottom = 0, right = 0;
        // Example: a 640 by 480 window with borders of 30 on top and 1 on the other sides becomes
        // 638 by 449. std::max keeps each side at least 1.
        if (!w->fullscreen && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_BORDERLESS) == 0 &&
            SDL_GetWindowBordersSize(w->sdl, &top, &left, &bottom, &right) == 0 && (top | left | bottom | right)) {
            int cw = 0, ch = 0;
            SDL_GetWindowSize(w->sdl, &cw, &ch);
            SDL_SetWindowSize(w->sdl, std::max(1, cw - left - right), std::max(1, ch - top - bottom));
        }
        win32::reportClientSize(w, false);
    }
    return was;
}

BOOL UpdateWindow(HWND window) {
    TopWindow* w = topWindow(window);
    if (!w) return FALSE;
    // Paints only a shown, invalid window, yet returns TRUE for any live top window.
    if (w->shown && w->invalid) w->send(WM_PAINT, 0, 0);
    return TRUE;
}

BOOL DestroyWindow(HWND window) {
    TopWindow* w = topWindow(window);
    if (!w) return FALSE;
    // WM_DESTROY goes out while the handle is still live so the procedure can still use it. After
    // the window is removed from the lists, later calls with the handle fail.
    w->send(WM_DESTROY, 0, 0);
    win32::killTimersOf(w);
    win32::removeLiveWindow(w);
    g_topWindows.erase(std::find(g_topWindows.begin(), g_topWindows.end(), w));
    if (w->fullscreen) SDL_SetWindowFullscreen(w->sdl, 0);
    SDL_DestroyWindow(w->sdl);
    delete w;
    return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM) {
    // Every message that reaches here is recorded while recording is on, whatever its kind.
    win32::recordDefault(message, wParam);
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT:
        win32::setInvalid(window, false);
        return 0;
    default:
        return 0;
    }
}

// The rectangle and the erase flag are ignored; the whole window becomes invalid.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
    if (!topWindow(window)) return FALSE;
    win32::setInvalid(window, true);
    return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    TopWindow* w = topWindow(window);
    if (!w) return nullptr;
    // Clears the invalid flag, so UpdateWindow sends no second WM_PAINT. rcPaint is always the
    // whole window.
    w->invalid = false;
    if (paint) {
        std::memset(paint, 0, sizeof(*paint));
        paint->hdc = &w->dc;
        int width = 0, height = 0;
        SDL_GetWindowSize(w->sdl, &width, &height);
        paint->rcPaint = {0, 0, width, height};
    }
    return &w->dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT*) { return topWindow(window) ? TRUE : FALSE; }

int ShowCursor(BOOL show) {
    // Example: two hides take the counter to -2, and one show then gives -1, so the cursor is
    // still hidden.
    g_cursorCount += show ? 1 : -1;
    if (win32::ensureVideo()) SDL_ShowCursor(g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursorCount;
}

HDC GetDC(HWND window) {
    if (!window) return win32::ensureVideo() ? &g_screenDc : nullptr;
    TopWindow* w = topWindow(window);
    return w ? &w->dc : nullptr;
}

int ReleaseDC(HWND window, HDC dc) {
    // The window's own context (CS_OWNDC) and the screen's are never freed.
    return dc && (dc == &g_screenDc || (topWindow(window) && dc->window == window)) ? 1 : 0;
}

HWND WindowFromDC(HDC dc) { return dc && win32::isLiveWindow(dc->window) ? dc->window : nullptr; }

// The dc only has to be non-null. Every answer comes from the desktop mode of display 0.
int GetDeviceCaps(HDC dc, int index) {
    if (!dc || !win32::ensureVideo()) return 0;
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return 0;
    switch (index) {
    case HORZRES:
        return desktop.w;
    case VERTRES:
        return desktop.h;
    case BITSPIXEL: {
        const int bits = SDL_BITSPERPIXEL(desktop.format);
        // Example: a 24-bit format stored in 4-byte pixels, such as SDL_PIXELFORMAT_RGB888,
        // reports 32.
        return bits == 24 && SDL_BYTESPERPIXEL(desktop.format) == 4 ? 32 : bits;  // true colour in 32-bit pixels
    }
    default:
        return 0;
    }
}

namespace win32test {

// Tears everything down without sending WM_DESTROY or leaving full screen. It also clears the
// classes, the cursor counter and the recorded messages, but leaves the recording switch as it
// was.
void resetWindows() {
    for (TopWindow* w : std::vector<TopWindow*>(g_topWindows)) {
        win32::killTimersOf(w);
        win32::removeLiveWindow(w);
        SDL_DestroyWindow(w->sdl);
        delete w;
    }
    g_topWindows.clear();
    g_classes.clear();
    g_cursorCount = 0;
    g_defaultHandled.clear();
}

}  // namespace win32test
