// The headless OpenGL context of the tests.
#include "tools/headless/GlHarness.h"

#include <SDL2/SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>

namespace testgl {

namespace {

// Made once by create(). g_failure keeps the first failure's text for every later caller.
SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;
std::string g_failure;

bool create() {
    // Uses SDL's offscreen driver unless SDL_VIDEODRIVER chooses another. The next line sets
    // LP_NUM_THREADS to 2 only if it is unset.
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (!std::getenv("LP_NUM_THREADS")) setenv("LP_NUM_THREADS", "2", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        g_failure = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    // The context attributes must be set before the window is created to take effect.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
    // The window is hidden and kWidth x kHeight, the size that readFrame reads.
    g_window = SDL_CreateWindow("test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!g_window) {
        g_failure = std::string("SDL window: ") + SDL_GetError();
        return false;
    }
    g_context = SDL_GL_CreateContext(g_window);
    if (!g_context) {
        g_failure = std::string("GL context: ") + SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace

bool ensureContext(std::string* why) {
    // The static local runs create() only on the first call, so a failure stays final for the
    // whole process.
    static bool ok = create();
    // Makes the context current again if another context was made current since.
    if (ok && SDL_GL_GetCurrentContext() != g_context) SDL_GL_MakeCurrent(g_window, g_context);
    if (!ok && why) *why = g_failure;
    return ok;
}

std::array<uint8_t, 4> readPixel(int x, int y) {
    std::array<uint8_t, 4> px{};
    // Waits for all queued drawing before reading it back.
    glFinish();
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

std::vector<uint8_t> readFrame() {
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

uint32_t samplesPassed(const std::function<void()>& draw) {
    using GenQueries = void (*)(GLsizei, GLuint*);
    using QueryOp = void (*)(GLenum, GLuint);
    using EndQuery = void (*)(GLenum);
    using GetQueryObject = void (*)(GLuint, GLenum, GLuint*);
    // Each query entry point is resolved once, on the first call.
    static const auto genQueries = reinterpret_cast<GenQueries>(SDL_GL_GetProcAddress("glGenQueries"));
    static const auto deleteQueries = reinterpret_cast<GenQueries>(SDL_GL_GetProcAddress("glDeleteQueries"));
    static const auto beginQuery = reinterpret_cast<QueryOp>(SDL_GL_GetProcAddress("glBeginQuery"));
    static const auto endQuery = reinterpret_cast<EndQuery>(SDL_GL_GetProcAddress("glEndQuery"));
    static const auto queryResult = reinterpret_cast<GetQueryObject>(SDL_GL_GetProcAddress("glGetQueryObjectuiv"));
    GLuint query = 0, samples = 0;
    genQueries(1, &query);
    beginQuery(GL_SAMPLES_PASSED, query);
    draw();
    endQuery(GL_SAMPLES_PASSED);
    // Asking for GL_QUERY_RESULT waits until the count of samples drawn by draw() is ready.
    queryResult(query, GL_QUERY_RESULT, &samples);
    deleteQueries(1, &query);
    return samples;
}

}  // namespace testgl
