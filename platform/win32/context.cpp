// Pixel format and OpenGL context. A window offers one format, fixed when it is
// made (window.cpp): double-buffered 8-bit RGBA with a depth buffer and a
// stencil buffer. The context is an SDL OpenGL compatibility context on it.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/win32/internal.h"
#include "platform/win32/testcontrol.h"

namespace {

// The only pixel-format index that ChoosePixelFormat hands out and SetPixelFormat accepts.
constexpr int kTheFormat = 1;
// These three switches are set through win32test. They default to true and are restored by
// resetContexts.
bool g_formatAvailable = true;
bool g_formatSettable = true;
bool g_contextCreatable = true;
// Owns every context handed out. An HGLRC is a raw pointer to one of these, and findContext checks
// membership by address.
std::vector<std::unique_ptr<HGLRC__>> g_contexts;
std::function<void()> g_swapHook;  // test control

// A request is met when its needs fit inside the one format. It must ask for window drawing and
// OpenGL, at most 32 colour bits, 24 depth bits and 8 stencil bits, and no accumulation or
// auxiliary buffers. Asking for 16 depth bits succeeds; asking for 32 depth bits yields 0.
bool offersRequest(const PIXELFORMATDESCRIPTOR& r) {
    const DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    return r.nSize == sizeof(PIXELFORMATDESCRIPTOR) && r.nVersion == 1 && (r.dwFlags & needed) == needed &&
           r.iPixelType == PFD_TYPE_RGBA && r.cColorBits <= 32 && r.cDepthBits <= 24 && r.cStencilBits <= 8 &&
           r.cAccumBits == 0 && r.cAuxBuffers == 0;
}

HGLRC__* findContext(HGLRC context) {
    for (auto& c : g_contexts) {
        if (c.get() == context) return c.get();
    }
    return nullptr;
}

}  // namespace

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request) {
    if (!dc || !win32::sdlWindowOf(dc->window) || !request || !g_formatAvailable) return 0;
    return offersRequest(*request) ? kTheFormat : 0;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
    if (!dc || !win32::sdlWindowOf(dc->window) || format != kTheFormat || !g_formatSettable) return FALSE;
    // Setting the same format again succeeds.
    if (dc->pixelFormat != 0 && dc->pixelFormat != format) return FALSE;  // set once per window
    dc->pixelFormat = format;
    return TRUE;
}

BOOL SwapBuffers(HDC dc) {
    SDL_Window* sdl = dc ? win32::sdlWindowOf(dc->window) : nullptr;
    // A window whose format was never set cannot swap.
    if (!sdl || dc->pixelFormat == 0) return FALSE;
    win32::endStartUpIfStopped();  // start-up draws frames but runs no message loop
    // The hook runs before the frame is shown.
    if (g_swapHook) g_swapHook();
    SDL_GL_SwapWindow(sdl);
    return TRUE;
}

HGLRC wglCreateContext(HDC dc) {
    SDL_Window* sdl = dc ? win32::sdlWindowOf(dc->window) : nullptr;
    if (!sdl || dc->pixelFormat == 0 || !g_contextCreatable) return nullptr;
    // SDL makes a new context current; creating one must not change the current one.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    // The profile attribute is read by SDL at creation, so it is set just before.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    // The restore comes before the null check, so a failed creation also leaves the current
    // context unchanged.
    SDL_GL_MakeCurrent(previousWindow, previous);
    if (!context) return nullptr;
    auto handle = std::make_unique<HGLRC__>();
    handle->context = context;
    handle->window = dc->window;
    g_contexts.push_back(std::move(handle));
    // The unique_ptr keeps the handle at a fixed address while the vector grows, so the returned
    // pointer stays usable until it is deleted.
    return g_contexts.back().get();
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
    // A null context detaches whatever is current. This succeeds even when nothing was current.
    if (!context) {
        if (SDL_GL_GetCurrentContext()) SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
        return TRUE;
    }
    HGLRC__* c = findContext(context);
    SDL_Window* sdl = dc ? win32::sdlWindowOf(dc->window) : nullptr;
    if (!c || !sdl || dc->pixelFormat == 0) return FALSE;
    if (SDL_GL_MakeCurrent(sdl, c->context) != 0) return FALSE;
    // The swap interval applies to the current context, so it is set only after making it current.
    SDL_GL_SetSwapInterval(0);  // frames are not paced to the display
    return TRUE;
}

BOOL wglDeleteContext(HGLRC context) {
    for (auto it = g_contexts.begin(); it != g_contexts.end(); ++it) {
        if (it->get() != context) continue;
        // A context that is current is detached before SDL deletes it.
        if (SDL_GL_GetCurrentContext() == context->context) SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
        SDL_GL_DeleteContext(context->context);
        g_contexts.erase(it);
        return TRUE;
    }
    return FALSE;
}

namespace win32test {

void setPixelFormatAvailable(bool available) { g_formatAvailable = available; }
void setPixelFormatSettable(bool settable) { g_formatSettable = settable; }
void onSwapBuffers(std::function<void()> fn) { g_swapHook = std::move(fn); }
void setContextCreatable(bool creatable) { g_contextCreatable = creatable; }

void resetContexts() {
    // All contexts are deleted and the test switches are restored, ready for the next test.
    SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    for (auto& c : g_contexts) SDL_GL_DeleteContext(c->context);
    g_contexts.clear();
    g_formatAvailable = true;
    g_formatSettable = true;
    g_swapHook = nullptr;
    g_contextCreatable = true;
}

}  // namespace win32test
