// Hot paths of the maths: noise3f (evaluated per texel by the procedural
// textures), matMultiply (every node, every frame) and quatSlerpSpins (rotation
// tracks).
#include <benchmark/benchmark.h>

#include "math/Matrix34.h"
#include "math/Quaternion.h"
#include "resources/Noise.h"

static void BM_Noise3f(benchmark::State& state) {
    noiseSeed(1);
    float z = 0.37f;
    for (auto _ : state) {
        // One 32x32 texture of four octaves, as the particle texture builds it.
        float sum = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                float fx = x * 0.125f, fy = y * 0.125f, amplitude = 1;
                for (int k = 0; k < 4; ++k) {
                    sum += amplitude * noise3f(fx, fy, z);
                    fx *= 2;
                    fy *= 2;
                    amplitude *= 0.9f;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
        z += 0.01f;
    }
    state.SetItemsProcessed(state.iterations() * 32 * 32 * 4);
}
BENCHMARK(BM_Noise3f);

static void BM_MatMultiply(benchmark::State& state) {
    Quaternion q;
    quatFromAxisAngle(0.3f, 0.48f, 0.6f, 0.64f, &q);
    Matrix34 a, b;
    quatToMatrix34(&q, &a);
    a.m[3] = 1;
    a.m[7] = 2;
    a.m[11] = 3;
    b = a;
    for (auto _ : state) {
        matMultiply(&a, &b, &b);
        benchmark::DoNotOptimize(b);
        matIdentity(&b);
    }
}
BENCHMARK(BM_MatMultiply);

static void BM_QuatSlerpSpins(benchmark::State& state) {
    Quaternion a, b, out;
    quatFromAxisAngle(0.3f, 0, 1, 0, &a);
    quatFromAxisAngle(2.1f, 0.6f, 0.8f, 0, &b);
    float t = 0;
    for (auto _ : state) {
        quatSlerpSpins(&a, &b, 1.0f, t, &out);
        benchmark::DoNotOptimize(out);
        t += 1e-4f;
        if (t > 1) t = 0;
    }
}
BENCHMARK(BM_QuatSlerpSpins);

BENCHMARK_MAIN();
