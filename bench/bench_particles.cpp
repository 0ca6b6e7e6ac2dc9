// Particle systems per frame: the update of every class at its table count,
// and update plus draw on the headless context (Mesa's software renderer),
// with the camera looking at the emitters. One iteration is one scene frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/DemoGlobals.h"
#include "platform/win32/testcontrol.h"
#include "resources/Noise.h"
#include "scene/NoiseTexture.h"
#include "scene/ParticleClasses.h"
#include "tools/headless/GlHarness.h"

namespace {

const char* const kTypes[] = {"smoke2", "pipe", "smoke", "cloud2", "cloud3",
                              "cloud1", "factorysmoke", "airbubble", "enginesmoke"};

bool prepareContext(benchmark::State& state) {
    std::string why;
    if (!testgl::ensureContext(&why)) {
        state.SkipWithError(("no OpenGL: " + why).c_str());
        return false;
    }
    win32test::recordMessageBoxes(true);  // the sprite files are absent here
    noise3f(0.5f, 0.5f, 0.5f);
    if (g_particleTexture == nullptr) {
        g_particleTexture = new NoiseTexture("particle sys smoke", 32, 32);
        g_particleTexture->load();
    }
    return true;
}

std::unique_ptr<ParticleRoot> makeSystem(const char* type) {
    std::unique_ptr<ParticleRoot> node(createParticleSystem(type, "bench"));
    node->init();
    return node;
}

void setCamera() {
    glViewport(0, 0, testgl::kWidth, testgl::kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1.0, 1.0, -0.75, 0.75, 1.0, 20000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, -20.0f, -400.0f);
}

void BM_ParticleUpdate(benchmark::State& state) {
    if (!prepareContext(state)) return;
    auto node = makeSystem(kTypes[state.range(0)]);
    state.SetLabel(kTypes[state.range(0)]);
    float frame = 1.0f;
    for (auto _ : state) {
        node->update(frame, g_matIdentity);
        frame += 1.0f;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ParticleUpdate)->DenseRange(0, 8);

// Update plus draw of one class; the cost on the software renderer is mostly
// fill: cloud banks and air bubbles draw squares of hundreds of units.
void BM_ParticleFrame(benchmark::State& state) {
    if (!prepareContext(state)) return;
    auto node = makeSystem(kTypes[state.range(0)]);
    state.SetLabel(kTypes[state.range(0)]);
    setCamera();
    float frame = 1.0f;
    for (auto _ : state) {
        node->update(frame, g_matIdentity);
        node->draw();
        glFinish();
        frame += 1.0f;
    }
}
BENCHMARK(BM_ParticleFrame)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

// Every class once, as a scene with all of them would update and draw a frame.
void BM_ParticleFrameAllClasses(benchmark::State& state) {
    if (!prepareContext(state)) return;
    std::vector<std::unique_ptr<ParticleRoot>> systems;
    for (const char* type : kTypes) systems.push_back(makeSystem(type));
    setCamera();
    float frame = 1.0f;
    for (auto _ : state) {
        for (auto& s : systems) s->update(frame, g_matIdentity);
        for (auto& s : systems) s->draw();
        glFinish();
        frame += 1.0f;
    }
}
BENCHMARK(BM_ParticleFrameAllClasses)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
