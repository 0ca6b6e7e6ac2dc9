// The work part: its windows over two scenes and the tracks it attaches to work3.
#include <cmath>

#include "effects/WorkWaspSceneEffect.h"
#include "scene/Light.h"
#include "scene/Material.h"
#include "scene/Track.h"
#include "platform/win32/testcontrol.h"
#include "tests/effects/ScenePartTestSupport.h"

namespace {

using scenetest::Frame;
using scenetest::record;

class WorkWaspSceneEffectTest : public scenetest::ScenePartTest {};

// work3 plays until 22 s, then waspstart plays from its frame 0. Just after 37 s work3 resumes at
// (37 - 15) * 30 = 660, the frame it paused at (22 * 30).
TEST_F(WorkWaspSceneEffectTest, Work3PausesWhileWaspstartPlays) {
    WorkWaspSceneEffect part;
    const Scene* work = record(part.work3, &log);
    const Scene* wasp = record(part.waspstart, &log);
    part.init();
    const float after37 = std::nextafter(37.0f, 38.0f);
    for (float t : {4.0f, 8.0f, 19.0f, 21.5f, 22.0f, 37.0f, after37}) part.render(t);
    EXPECT_EQ(log, (std::vector<Frame>{{work, 3, 120},
                                        {work, 4, 240},
                                        {work, 5, 570},
                                        {work, 6, 645},
                                        {wasp, 0, 0},
                                        {wasp, 0, 450},
                                        {work, 5, (after37 - 15.0f) * 30.0f}}));
    // Only the two waspstart renders, at 22 and 37 s, pass a depth, equal to 0.005 per second.
    EXPECT_EQ(particles.depths, (std::vector<float>{22.0f * 0.005f, 37.0f * 0.005f}));
}

TEST_F(WorkWaspSceneEffectTest, GreenLightAndHalfOpaqueScreens) {
    // The scene file holds the light and both screen materials the part attaches tracks to.
    archive({{"work3.ksf", scenetest::sceneFile("Camera01", {"Omni01"}, {"screen", "screen2"})}});
    WorkWaspSceneEffect part;
    auto* light = dynamic_cast<LightNode*>(part.work3->findNode("Omni01"));
    ASSERT_NE(light, nullptr);
    ASSERT_NE(light->colourTrack, nullptr);
    struct ColourCase {
        float frame;
        float r, g, b;
    };
    // At the keys, and held past the last one.
    for (const ColourCase& c : {ColourCase{0, 0, 0, 0}, ColourCase{280, 0, 0, 0}, ColourCase{300, 0.286f, 0.588f, 0.168f},
                                ColourCase{750, 0.286f, 0.588f, 0.168f}, ColourCase{770, 0, 0, 0},
                                ColourCase{2000, 0, 0, 0}}) {
        // The colour is black up to frame 280, green from 300 to 750, black again by 770, and then
        // held past the last key.
        Vector3 v;
        ASSERT_EQ(light->colourTrack->evaluate(&v, c.frame), 1);
        EXPECT_NEAR(v.x, c.r, 1e-4f) << c.frame;
        EXPECT_NEAR(v.y, c.g, 1e-4f) << c.frame;
        EXPECT_NEAR(v.z, c.b, 1e-4f) << c.frame;
    }

    Material* screen = part.work3->materials.findByName("screen");
    Material* screen2 = part.work3->materials.findByName("screen2");
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen2, nullptr);
    ASSERT_NE(screen->opacityTrack, nullptr);
    ASSERT_NE(screen2->opacityTrack, nullptr);
    // Separate tracks let one material's track be changed without touching the other's.
    EXPECT_NE(screen->opacityTrack, screen2->opacityTrack) << "each material owns its own track";
    // The float tracks repeat with the last key's period (990 frames).
    for (auto [frame, opacity] : {std::pair{0.0f, 0.0f}, {280.0f, 0.0f}, {300.0f, 0.5f}, {750.0f, 0.5f},
                                  {770.0f, 0.0f}, {1290.0f, 0.5f}, {1760.0f, 0.0f}}) {
        for (Material* m : {screen, screen2}) {
            // Before evaluation the value is -1, so a call that wrote nothing would stand out.
            // 1290 = 300 + 990 repeats the 0.5 plateau, and 1760 = 770 + 990 repeats the zero.
            float v = -1.0f;
            m->opacityTrack->evaluate(&v, frame);
            EXPECT_NEAR(v, opacity, 1e-4f) << m->name << " at " << frame;
        }
    }
}

// The file has Omni02 and only "screen", so the light gets nothing and the missing screen2 raises
// no message box.
TEST_F(WorkWaspSceneEffectTest, MissingLightAndMaterialsAreSkippedSilently) {
    archive({{"work3.ksf", scenetest::sceneFile("Camera01", {"Omni02"}, {"screen"})}});
    win32test::recordMessageBoxes(true);
    WorkWaspSceneEffect part;
    EXPECT_TRUE(win32test::takeMessageBoxes().empty());
    win32test::recordMessageBoxes(false);
    EXPECT_EQ(dynamic_cast<LightNode*>(part.work3->findNode("Omni02"))->colourTrack, nullptr);
    // The material that does exist still gets its track.
    EXPECT_NE(part.work3->materials.findByName("screen")->opacityTrack, nullptr);
    // The starting cameras, 3 and 0, match the first frames of each scene in the render log.
    EXPECT_EQ(part.work3->cameraIndex, 3);
    EXPECT_EQ(part.waspstart->cameraIndex, 0);
}

}  // namespace
