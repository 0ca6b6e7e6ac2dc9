// Cost of the full-screen 2D passes on the software renderer: a bare textured
// quad in clean state with one feature changed at a time (to see what the fill
// pays for), then the screen effects themselves over a drawn frame. The surface
// is made like the demo's window (8-bit RGBA, 24-bit depth, a stencil bit) and
// drawn into the centred 2:1 band.
//
//   bench_passes [--size=640|1024] [benchmark flags]
//
// Every iteration ends with glFinish, so the fixed cost of handing a frame to
// the rasterizer threads is in each figure; the Quads/N cases spread it over N.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/DemoGlobals.h"
#include "core/ExtensionLoader.h"
#include "core/GlApi.h"
#include "core/RenderStateCache.h"
#include "effects/EndScrollEffect.h"
#include "effects/FadeToBlackEffect.h"
#include "effects/FrontFadeInEffect.h"
#include "effects/ImageFadeEffect.h"
#include "effects/LensStampEffect.h"
#include "effects/OverlayEffect.h"
#include "resources/TextureManager.h"

namespace {

int g_surfaceWidth = 640;
int g_surfaceHeight = 480;
SDL_Window* g_window = nullptr;
bool g_ready = false;
std::vector<float> g_benchSpectrum(512, 0.01f);

bool makeContext() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    g_window = SDL_CreateWindow("passes", 0, 0, g_surfaceWidth, g_surfaceHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!g_window || !SDL_GL_CreateContext(g_window)) return false;
    glViewport(0, (g_surfaceHeight - g_surfaceWidth / 2) / 2, g_surfaceWidth, g_surfaceWidth / 2);
    return true;
}

// A 1024 x 512 picture with some structure, as RGB or RGBA.
GLuint makeTexture(bool alpha, int width = 1024, int height = 512) {
    const int channels = alpha ? 4 : 3;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[(static_cast<size_t>(y) * width + x) * channels + c] =
                    static_cast<unsigned char>((x * (c + 1) + y * (3 - c)) ^ (x >> 3));
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLenum format = alpha ? GL_RGBA : GL_RGB;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels.data());
    return id;
}

GLuint g_rgb = 0, g_rgba = 0, g_small = 0;

bool ready(benchmark::State& state) {
    if (!g_ready) {
        g_ready = makeContext();
        if (g_ready) {
            g_rgb = makeTexture(false);
            g_rgba = makeTexture(true);
            g_small = makeTexture(false, 512, 256);
            g_extensionLoader.load();
        }
    }
    if (!g_ready) state.SkipWithError("no OpenGL context");
    return g_ready;
}

// GL state back to the defaults the cases start from.
void cleanState() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 0, 480, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void quad() {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.9375f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glTexCoord2f(0.625f, 0.9375f);
    glVertex3f(640.0f, 0.0f, 0.0f);
    glTexCoord2f(0.625f, 0.0f);
    glVertex3f(640.0f, 480.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(0.0f, 480.0f, 0.0f);
    glEnd();
}

// What one case changes from the clean textured, blended quad.
enum Variant {
    kClean,       // RGB texture, linear, (src alpha, 1 - src alpha), alpha 0.5
    kOpaque,      // blending off
    kAdditive,    // (src alpha, one)
    kNearest,     // nearest filtering
    kRgba,        // RGBA texture
    kUntextured,  // colour only
    kFog,         // linear fog on
    kDepthAlways, // depth test on with GL_ALWAYS, writes off
    kDepthWrite,  // depth test on with GL_ALWAYS, writes on
    kUnitOne,     // a second unit textured with texture generation
    kClearDepth,  // a depth clear before the quads
    kOpaqueNearestClamp,  // blending off, nearest, clamped to the edge
    kOpaqueClamp,         // blending off, clamped to the edge
    kReplace,             // GL_REPLACE instead of GL_MODULATE
};

void setVariant(Variant v) {
    cleanState();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, v == kRgba ? g_rgba : g_rgb);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, v == kNearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, v == kNearest ? GL_NEAREST : GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, v == kReplace ? GL_REPLACE : GL_MODULATE);
    const bool opaque = v == kOpaque || v == kOpaqueNearestClamp || v == kOpaqueClamp;
    if (v == kOpaqueNearestClamp) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    const GLint wrap = v == kOpaqueNearestClamp || v == kOpaqueClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (!opaque) glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, v == kAdditive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    if (v == kUntextured) glDisable(GL_TEXTURE_2D);
    if (v == kFog) {
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, 10.0f);
        glFogf(GL_FOG_END, 100.0f);
    }
    if (v == kDepthAlways || v == kDepthWrite) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_ALWAYS);
        glDepthMask(v == kDepthWrite ? GL_TRUE : GL_FALSE);
    }
    if (v == kUnitOne && glActiveTextureARB) {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, g_small);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glColor4f(1.0f, 1.0f, 1.0f, opaque ? 1.0f : 0.5f);
}

void unsetVariant(Variant v) {
    if (v == kUnitOne && glActiveTextureARB) {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    cleanState();
}

void BM_Quads(benchmark::State& state) {
    if (!ready(state)) return;
    const Variant v = static_cast<Variant>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    setVariant(v);
    for (auto _ : state) {
        if (v == kClearDepth) glClear(GL_DEPTH_BUFFER_BIT);
        for (int i = 0; i < count; ++i) quad();
        glFinish();
    }
    unsetVariant(v);
}
BENCHMARK(BM_Quads)
    ->ArgNames({"variant", "quads"})
    ->ArgsProduct({{kClean, kOpaque, kAdditive, kNearest, kRgba, kUntextured, kFog, kDepthAlways, kDepthWrite,
                    kUnitOne, kClearDepth, kOpaqueNearestClamp, kOpaqueClamp, kReplace},
                   {1, 8}})
    ->Unit(benchmark::kMillisecond);

// A clear after something was drawn in the same frame, against the drawing alone.
void BM_ClearAfterQuad(benchmark::State& state) {
    if (!ready(state)) return;
    const GLbitfield masks[] = {0, GL_DEPTH_BUFFER_BIT, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                                GL_COLOR_BUFFER_BIT, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
    const GLbitfield mask = masks[state.range(0)];
    setVariant(kUntextured);
    for (auto _ : state) {
        quad();
        if (mask != 0) glClear(mask);
        quad();
        glFinish();
    }
    unsetVariant(kUntextured);
}
BENCHMARK(BM_ClearAfterQuad)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The end of a frame: nothing drawn, flush and swap, then wait.
void BM_Swap(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        if (state.range(0)) glClear(GL_DEPTH_BUFFER_BIT);
        glFlush();
        SDL_GL_SwapWindow(g_window);
        glFinish();
    }
}
BENCHMARK(BM_Swap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);


// The frame buffer as the 2D passes find it: something drawn, depth written.
void underlay() {
    cleanState();
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Init is the caller's: the bench's own textures replace the ones it loads.
template <class Fx>
void runEffect(benchmark::State& state, Fx& fx, float t0, float step) {
    g_spectrum = g_benchSpectrum.data();
    g_renderStateCache.forceAll();
    float t = t0;
    double cpuMs = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        underlay();
        glFinish();
        const double cpu0 = processCpuMs();
        state.ResumeTiming();
        fx.render(t);
        glFinish();
        cpuMs += processCpuMs() - cpu0;
        t += step;
    }
    // Every thread's CPU time, the rasterizer's included: steadier than wall
    // time on a shared machine.
    state.counters["all_cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
    g_spectrum = nullptr;
}

void BM_ImageFade(benchmark::State& state) {
    if (!ready(state)) return;
    ImageFadeEffect fx("bench.jpg", 10.0f, static_cast<int>(state.range(0)), 0.9f);
    fx.init();
    g_textureManager.release(fx.texture);
    fx.texture = g_rgba;
    runEffect(state, fx, 2.0f, 0.0f);
    fx.texture = 0;
}
// The script's words: fade, fade out, additive.
BENCHMARK(BM_ImageFade)->Arg(0x52)->Arg(0x4a)->Arg(0x252)->Unit(benchmark::kMillisecond);

void BM_Overlay(benchmark::State& state) {
    if (!ready(state)) return;
    OverlayEffect fx(static_cast<int>(state.range(0)));
    fx.init();
    const GLuint none = fx.overlay1;  // the failed load's id, handed back at the end
    fx.overlay1 = fx.overlay2 = fx.overlay3 = fx.overlay4 = g_small;
    runEffect(state, fx, 5.0f, 0.0f);
    fx.overlay1 = fx.overlay2 = fx.overlay3 = fx.overlay4 = none;
}
BENCHMARK(BM_Overlay)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

void BM_FrontFadeIn(benchmark::State& state) {
    if (!ready(state)) return;
    FrontFadeInEffect fx;
    fx.init();
    g_textureManager.release(fx.texture);
    fx.texture = g_rgb;
    runEffect(state, fx, static_cast<float>(state.range(0)), 0.0f);
    fx.texture = 0;
}
// Fading in (1 s) and opaque (5 s).
BENCHMARK(BM_FrontFadeIn)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_FadeToBlack(benchmark::State& state) {
    if (!ready(state)) return;
    FadeToBlackEffect fx(6.0f);
    fx.init();
    runEffect(state, fx, 2.0f, 0.0f);
}
BENCHMARK(BM_FadeToBlack)->Unit(benchmark::kMillisecond);

void BM_LensStamp(benchmark::State& state) {
    if (!ready(state)) return;
    LensStampEffect fx;
    fx.init();
    const GLuint none = fx.texture;
    fx.texture = g_small;
    runEffect(state, fx, 0.0f, 0.0f);
    fx.texture = none;
}
BENCHMARK(BM_LensStamp)->Unit(benchmark::kMillisecond);

void BM_EndScroll(benchmark::State& state) {
    if (!ready(state)) return;
    EndScrollEffect fx(30.0f);
    fx.init();
    const GLuint none = fx.texture;
    fx.texture = g_rgb;
    runEffect(state, fx, 15.0f, 0.0f);
    fx.texture = none;
}
BENCHMARK(BM_EndScroll)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--size=", 7) == 0) {
            g_surfaceWidth = std::atoi(argv[i] + 7) == 1024 ? 1024 : 640;
            g_surfaceHeight = g_surfaceWidth == 1024 ? 768 : 480;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
