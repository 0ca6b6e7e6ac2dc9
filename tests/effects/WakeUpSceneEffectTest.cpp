// The wake-up part: camera cuts and the field-of-view track of "Camera07".
#include <cmath>

#include "effects/WakeUpSceneEffect.h"
#include "scene/Track.h"
#include "tests/effects/ScenePartTestSupport.h"

namespace {

using scenetest::Frame;
using scenetest::record;

class WakeUpSceneEffectTest : public scenetest::ScenePartTest {};

// Frames are t * 30, so 30.5 s is frame 915. Cuts happen just after 17 s (camera 1 to 3) and at 30
// s (camera 3 to 2).
TEST_F(WakeUpSceneEffectTest, CamerasOneThenThreeThenTwo) {
    WakeUpSceneEffect part;
    const Scene* s = record(part.scene, &log);
    part.init();
    // The smallest float above 17 shows the cut: 17 itself still uses camera 1.
    const float after17 = std::nextafter(17.0f, 18.0f);
    for (float t : {1.0f, 17.0f, after17, 30.0f, 30.5f}) part.render(t);
    EXPECT_EQ(log, (std::vector<Frame>{{s, 1, 30}, {s, 1, 510}, {s, 3, after17 * 30.0f}, {s, 3, 900}, {s, 2, 915}}));
    // None of these renders hands a depth to the particles.
    EXPECT_TRUE(particles.depths.empty());
}

TEST_F(WakeUpSceneEffectTest, Camera07WidensFrom2_3To111AndHolds) {
    archive({{"wakeup5.ksf", scenetest::sceneFile("Camera07", {}, {})}});
    WakeUpSceneEffect part;
    auto* camera = dynamic_cast<CameraBase*>(part.scene->findNode("Camera07"));
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->fovTrack, nullptr);
    // The track holds its last key rather than repeating.
    EXPECT_EQ(camera->fovTrack->endMode, kTrackEndHold);
    float fov = 0.0f;
    camera->fovTrack->evaluate(&fov, 0.0f);
    EXPECT_NEAR(fov, 2.3f, 1e-4f);
    camera->fovTrack->evaluate(&fov, 233.0f);
    EXPECT_GT(fov, 2.3f);
    // At frame 233 the value is still below the midpoint because of the eased first key.
    EXPECT_LT(fov, (2.3f + 111.0f) / 2.0f) << "slow start from the eased first key";

    // Through the scene's own update: at frame 466 and beyond the value holds.
    part.init();
    // Frame 466 (about 15.53 s) and later times all give the held 111.
    for (float t : {466.0f / 30.0f, 20.0f, 60.0f}) {
        part.render(t);
        EXPECT_NEAR(camera->fov, 111.0f, 1e-3f) << t;
    }
}

TEST_F(WakeUpSceneEffectTest, AnotherCameraNameLeavesTheSceneAlone) {
    archive({{"wakeup5.ksf", scenetest::sceneFile("Camera01", {}, {})}});
    WakeUpSceneEffect part;
    auto* camera = dynamic_cast<CameraBase*>(part.scene->findNode("Camera01"));
    ASSERT_NE(camera, nullptr);
    // Only "Camera07" gets a field-of-view track; the camera index is set either way.
    EXPECT_EQ(camera->fovTrack, nullptr);
    EXPECT_EQ(part.scene->cameraIndex, 1);
}

}  // namespace
