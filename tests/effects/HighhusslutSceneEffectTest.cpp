// The closing part: its scene time offset and the two light tracks with their boxes.
#include "effects/HighhusslutSceneEffect.h"
#include "platform/win32/testcontrol.h"
#include "scene/Light.h"
#include "scene/Track.h"
#include "tests/effects/ScenePartTestSupport.h"

namespace {

using scenetest::Frame;
using scenetest::record;

class HighhusslutSceneEffectTest : public scenetest::ScenePartTest {
protected:
    // Drains the recorded boxes, checks that each is an ownerless OK box captioned KV_ERR, and
    // returns their texts in the order they were raised. Taking them empties the record, so a
    // later call sees only newer boxes.
    std::vector<std::string> boxTexts() {
        std::vector<std::string> texts;
        for (const auto& box : win32test::takeMessageBoxes()) {
            EXPECT_EQ(box.caption, "KV_ERR");
            EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
            EXPECT_FALSE(box.hadOwner);
            texts.push_back(box.text);
        }
        return texts;
    }
};

TEST_F(HighhusslutSceneEffectTest, PlaysThreePointTwoSecondsAheadWithParticles) {
    // Recording has to be on before construction, because the constructor itself raises the
    // missing-light boxes.
    win32test::recordMessageBoxes(true);
    HighhusslutSceneEffect part;
    // No archive: both lights are reported.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Omni01 not found", "Omni03 not found"}));
    win32test::recordMessageBoxes(false);
    const Scene* s = record(part.scene, &log);
    part.init();
    part.render(0.0f);
    part.render(10.0f);
    // The frame is (t + 3.2) × 30 on camera 1: t = 0 gives 96, and t = 10 gives 396.
    EXPECT_EQ(log, (std::vector<Frame>{{s, 1, 96}, {s, 1, static_cast<float>((10.0 + 3.2) * 30.0)}}));
    // One particle depth per render, at t × 0.005: 0 and 0.05.
    EXPECT_EQ(particles.depths, (std::vector<float>{0.0f, 10.0f * 0.005f}));
}

TEST_F(HighhusslutSceneEffectTest, MissingOmni03GivesOneBoxAndOmni01StillWorks) {
    // The archive's scene holds Camera01 and Omni01 only, so Omni03 is the one light reported.
    archive({{"highhusslut.ksf", scenetest::sceneFile("Camera01", {"Omni01"}, {})}});
    win32test::recordMessageBoxes(true);
    HighhusslutSceneEffect part;
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Omni03 not found"}));
    win32test::recordMessageBoxes(false);
    auto* omni01 = dynamic_cast<LightNode*>(part.scene->findNode("Omni01"));
    ASSERT_NE(omni01, nullptr);
    ASSERT_NE(omni01->colourTrack, nullptr);
    // Omni01's colour track is black at frame 200, white from 250 through 739, and black again
    // from 787 on, with x and z both checked.
    for (auto [frame, grey] : {std::pair{200.0f, 0.0f}, {250.0f, 1.0f}, {739.0f, 1.0f}, {787.0f, 0.0f}, {2000.0f, 0.0f}}) {
        Vector3 v;
        omni01->colourTrack->evaluate(&v, frame);
        EXPECT_NEAR(v.x, grey, 1e-4f) << frame;
        EXPECT_NEAR(v.z, grey, 1e-4f) << frame;
    }
    // Through the scene's update at local time 10 (frame 396): near white.
    part.init();
    part.render(10.0f);
    // Local time 10 is frame 396, inside the white stretch, so render must have pushed the track's
    // value into the node's colour.
    EXPECT_GT(omni01->colour.y, 0.9f);
}

TEST_F(HighhusslutSceneEffectTest, BothLightsTakeTheirTracks) {
    archive({{"highhusslut.ksf", scenetest::sceneFile("Camera01", {"Omni01", "Omni03"}, {})}});
    win32test::recordMessageBoxes(true);
    HighhusslutSceneEffect part;
    EXPECT_TRUE(boxTexts().empty());
    win32test::recordMessageBoxes(false);
    auto* omni03 = dynamic_cast<LightNode*>(part.scene->findNode("Omni03"));
    ASSERT_NE(omni03, nullptr);
    ASSERT_NE(omni03->colourTrack, nullptr);
    Vector3 v;
    // Omni03's track gives 0.4 in x at frame 800 and 0.4 in y at frame 2000.
    omni03->colourTrack->evaluate(&v, 800.0f);
    EXPECT_NEAR(v.x, 0.4f, 1e-4f);
    omni03->colourTrack->evaluate(&v, 2000.0f);
    EXPECT_NEAR(v.y, 0.4f, 1e-4f);
}

}  // namespace
