// Metaballs per frame: moving the balls and extracting and drawing the surface.
#include <benchmark/benchmark.h>

#include "extras/Metaballs.h"
#include "tools/headless/GlHarness.h"

static void BM_MetaballsFrame(benchmark::State& state) {
    if (!testgl::ensureContext()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // The face table is built once per run before the timed loop; the field-only case below skips
    // it and needs no GL context.
    buildCubeFaceTable();
    Metaballs m;
    m.initGrid(static_cast<int>(state.range(0)));
    // Fifty untimed steps of 0.1 move the balls 5 time units from their start before any frame is
    // measured.
    for (int f = 0; f < 50; ++f) m.update(0.1f);
    for (auto _ : state) {
        m.update(0.02f);
        m.polygonise();
        benchmark::DoNotOptimize(m.indexCount);
    }
}
// The argument is the grid size given to initGrid: 32 and 64.
BENCHMARK(BM_MetaballsFrame)->Arg(32)->Arg(64);

static void BM_MetaballsFieldOnly(benchmark::State& state) {
    Metaballs m;
    m.initGrid(32);
    float sum = 0;
    for (auto _ : state) {
        sum += m.fieldValue(0.1f, 0.2f, 0.3f);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MetaballsFieldOnly);

BENCHMARK_MAIN();
