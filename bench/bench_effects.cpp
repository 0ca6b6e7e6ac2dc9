// Per-frame cost of the effects that evaluate noise per cell or draw thousands
// of primitives in immediate mode, on the headless context (glFinish included).
#include <benchmark/benchmark.h>

#include <vector>

#include "core/DemoGlobals.h"
#include "core/GlApi.h"
#include "extras/GlowDiscEffect.h"
#include "extras/SpectrumNoiseEffect.h"
#include "tools/headless/GlHarness.h"

namespace {

std::vector<float> g_benchSpectrum(512, 0.001f);

void BM_SpectrumNoiseFrame(benchmark::State& state) {
    if (!testgl::ensureContext()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    g_spectrum = g_benchSpectrum.data();
    glViewport(0, 0, 1024, 512);
    SpectrumNoiseEffect fx(static_cast<int>(state.range(0)));
    fx.init();
    float t = 0.0f;
    for (auto _ : state) {
        fx.render(t);
        glFinish();
        t += 0.02f;
    }
}
BENCHMARK(BM_SpectrumNoiseFrame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_NoiseGreyGrid(benchmark::State& state) {
    // The 2560 noise sums of one mode-1 frame, without drawing.
    float t = 0.0f;
    for (auto _ : state) {
        unsigned sum = 0;
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 256; ++j) sum += SpectrumNoiseEffect::grey(i / 256.0f, j / 256.0f, t, 4, 0.9f);
        benchmark::DoNotOptimize(sum);
        t += 0.02f;
    }
}
BENCHMARK(BM_NoiseGreyGrid)->Unit(benchmark::kMicrosecond);

void BM_GlowDiscFrame(benchmark::State& state) {
    if (!testgl::ensureContext()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    glViewport(0, 0, 1024, 768);
    GlowDiscEffect fx;
    for (auto _ : state) {
        fx.render(0.0f);
        glFinish();
    }
}
BENCHMARK(BM_GlowDiscFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
