// Update and draw of a large writer-made scene (about 40 000 triangles in 20
// meshes, lights, two cameras, particle systems) on the headless context.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GlApi.h"
#include "resources/Stream.h"
#include "scene/Scene.h"
#include "tools/headless/GlHarness.h"
#include "tools/writers/KsfWriter.h"

namespace {

// Returns the bytes of one scene file made by ksf::Writer; the benchmarks then load these bytes
// from memory.
std::vector<uint8_t> largeScene() {
    ksf::Writer w;
    ksf::Material stone;
    stone.name = "stone";
    w.material(stone);
    ksf::Material glass;
    glass.name = "glass";
    glass.opacity = 0.5f;
    w.material(glass);
    for (int i = 0; i < 20; ++i) {
        ksf::Mesh m;
        m.head.id = static_cast<uint32_t>(100 + i);
        m.head.name = "mesh" + std::to_string(i);
        // The 20 meshes form a 5 × 4 grid 12 units apart; for example, i = 7 gives x = 0, y = -6,
        // and x ranges from -24 to 24.
        float x = static_cast<float>((i % 5) * 12 - 24);
        float y = static_cast<float>((i / 5) * 12 - 18);
        m.animation.position = {ksf::vectorKey(0, x, 0, y), ksf::vectorKey(300, x, 4, y)};
        m.animation.rotation = {ksf::rotationKey(0, 0, 0, 0, 1), ksf::rotationKey(300, 3, 0, 0, 1)};
        m.halfExtents = {5, 5, 1};
        // The last argument is 1 only for meshes 0, 4, 8, 12 and 16.
        m.groups = {ksf::gridGroup(31, 10, 0, i % 4 == 0 ? 1 : 0)};  // 1922 triangles
        w.mesh(m);
    }
    for (int i = 0; i < 4; ++i) {
        ksf::Light l;
        l.head.id = static_cast<uint32_t>(200 + i);
        l.head.name = "light" + std::to_string(i);
        l.position = {ksf::vectorKey(0, static_cast<float>(i * 10 - 15), 10, 20)};
        w.light(l);
    }
    for (int i = 0; i < 2; ++i) {
        ksf::Camera c;
        c.id = static_cast<uint32_t>(300 + i);
        c.name = "camera" + std::to_string(i);
        // This must match a mesh name made above ("mesh" + 7).
        c.targetName = "mesh7";
        c.position = {ksf::vectorKey(0, 0, -60, 30), ksf::vectorKey(300, 40, -40, 20)};
        w.camera(c);
    }
    const char* particles[] = {"smoke", "smoke2", "cloud2"};
    for (int i = 0; i < 3; ++i) {
        ksf::Particle p;
        p.head.id = static_cast<uint32_t>(400 + i);
        p.head.name = particles[i];
        p.position = {ksf::vectorKey(0, static_cast<float>(i * 10), 0, 0)};
        w.particle(p);
    }
    return w.finish();
}

void BM_SceneUpdateDraw(benchmark::State& state) {
    std::string why;
    if (!testgl::ensureContext(&why)) {
        state.SkipWithError(("no OpenGL: " + why).c_str());
        return;
    }
    // file is declared before scene, so it is destroyed after it and block stays valid for the
    // scene's whole life.
    std::vector<uint8_t> file = largeScene();
    char* block = reinterpret_cast<char*>(file.data());
    MemoryStream stream(block, static_cast<int>(file.size()));
    Scene scene;
    if (scene.load(&stream, block) != 1) {
        state.SkipWithError("scene did not load");
        return;
    }
    scene.skipParticles = state.range(0) != 0;  // 1: meshes only, to split the cost
    glViewport(0, 0, testgl::kWidth, testgl::kHeight);
    glEnable(GL_DEPTH_TEST);
    float frame = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        // The push and pop keep whatever update or draw does to the modelview matrix from carrying
        // into the next frame.
        glPushMatrix();
        scene.update(frame);
        scene.draw();
        glPopMatrix();
        // glFinish makes each iteration include the GPU's work, not just the command submission.
        glFinish();
        frame += 1.0f;
    }
    // 20 meshes × 1922 = 38,440 triangles.
    state.counters["triangles"] = 20 * 1922;
}
BENCHMARK(BM_SceneUpdateDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Times update alone with no GL drawing; unlike the draw benchmark, the result of load is not
// checked here.
void BM_SceneUpdateOnly(benchmark::State& state) {
    std::string why;
    if (!testgl::ensureContext(&why)) {
        state.SkipWithError(("no OpenGL: " + why).c_str());
        return;
    }
    std::vector<uint8_t> file = largeScene();
    char* block = reinterpret_cast<char*>(file.data());
    MemoryStream stream(block, static_cast<int>(file.size()));
    Scene scene;
    scene.load(&stream, block);
    float frame = 0;
    for (auto _ : state) {
        scene.update(frame);
        scene.opaqueQueue.clear();  // the queues a draw would have emptied
        scene.transparentQueue.clear();
        frame += 1.0f;
    }
}
BENCHMARK(BM_SceneUpdateOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

// Generates main, which parses the benchmark flags and runs both benchmarks.
BENCHMARK_MAIN();
