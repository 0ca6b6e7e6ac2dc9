// The entertainment part's seven windows and their bounds.
#include <cmath>

#include "effects/EntertainmentSceneEffect.h"
#include "tests/effects/ScenePartTestSupport.h"

namespace {

using scenetest::Frame;
using scenetest::record;

class EntertainmentSceneEffectTest : public scenetest::ScenePartTest {};

// Each case renders one time and expects exactly one scene frame, recorded as scene, camera and
// frame, and one particle depth of t × 0.005 only while a wasp scene plays. For example, 6.5 gives
// the swarm at frame (6.5 − 6) × 30 = 15, and a depth of 0.0325.
TEST_F(EntertainmentSceneEffectTest, WindowsChooseSceneCameraAndTime) {
    EntertainmentSceneEffect part;
    EXPECT_EQ(part.entertainment->cameraIndex, 5);
    const Scene* ent = record(part.entertainment, &log);
    const Scene* swarm = record(part.waspswarm, &log);
    const Scene* spray = record(part.waspspray, &log);
    const Scene* flight = record(part.waspflight, &log);
    part.init();

    // One float step either side of a boundary decides which window owns the exact edge: 24.0
    // already shows the flight, while the step past 38 and past 51 falls back to the entertainment
    // scene.
    const float below24 = std::nextafter(24.0f, 0.0f);
    const float above38 = std::nextafter(38.0f, 39.0f);
    const float above51 = std::nextafter(51.0f, 52.0f);
    struct Case {
        float t;
        Frame expected;
        bool particles;
    };
    const Case cases[] = {
        {3.0f, {ent, 5, 90}, false},  // the constructor's camera: nothing wrote another yet
        {3.5f, {ent, 4, 105}, false},
        {6.0f, {ent, 4, 180}, false},
        {6.5f, {swarm, 0, 15}, true},
        {below24, {swarm, 0, (below24 - 6.0f) * 30.0f}, true},
        {24.0f, {flight, 0, 30}, true},
        {38.0f, {flight, 0, 450}, true},
        {above38, {ent, 5, (above38 - 29.0f) * 30.0f}, false},
        {43.0f, {ent, 5, 420}, false},
        {51.0f, {spray, 0, 240}, true},
        {above51, {ent, 5, (above51 - 38.0f) * 30.0f}, false},  // one second behind 43's 14 s
    };
    for (const Case& c : cases) {
        // Both records are cleared for each case, so the assertions see only this render's output.
        log.clear();
        particles.depths.clear();
        part.render(c.t);
        // This stops at the first case that draws no scene or two scenes, before log[0] is read.
        ASSERT_EQ(log.size(), 1u) << c.t;
        EXPECT_EQ(log[0], c.expected) << "t = " << c.t;
        EXPECT_EQ(particles.depths, c.particles ? std::vector<float>{c.t * 0.005f} : std::vector<float>{})
            << "t = " << c.t;
    }
}

}  // namespace
