// The single-scene parts: camera indices, scene times, the particle texture,
// the clears, and parts whose archive holds nothing.
#include <cmath>
#include <memory>

#include "core/GlApi.h"
#include "effects/EntertainmentSceneEffect.h"
#include "effects/GoggleSceneEffect.h"
#include "effects/GotosleepSceneEffect.h"
#include "effects/HighhusslutSceneEffect.h"
#include "effects/KitchenSceneEffect.h"
#include "effects/StartSceneEffect.h"
#include "effects/TrainSceneEffect.h"
#include "effects/WakeUpSceneEffect.h"
#include "effects/WorkWaspSceneEffect.h"
#include "tests/effects/ScenePartTestSupport.h"

namespace {

using scenetest::Frame;
using scenetest::record;

// Uses the shared fixture: a fresh working folder with no archive, the particle texture recorded,
// and a log that record() fills.
class SinglePartTest : public scenetest::ScenePartTest {};

// Initialises the part, renders it once per time and returns a copy of everything logged so far.
template <class Part>
std::vector<Frame> play(Part& part, std::vector<Frame>* log, const std::vector<float>& times) {
    part.init();
    for (float t : times) EXPECT_EQ(part.render(t), 1);
    return *log;
}

TEST_F(SinglePartTest, FixedCameraPartsPlayAtLocalTime) {
    TrainSceneEffect train;
    KitchenSceneEffect kitchen;
    GoggleSceneEffect goggle;
    StartSceneEffect start;
    // record swaps in a RecordingScene that keeps the part's camera index, so every update logs
    // that camera and the frame asked for.
    const Scene* s1 = record(train.scene, &log);
    const Scene* s2 = record(kitchen.scene, &log);
    const Scene* s3 = record(goggle.scene, &log);
    const Scene* s4 = record(start.scene, &log);
    train.init();
    kitchen.init();
    goggle.init();
    start.init();
    // 0.5 s and 9 s give frames 15 and 270, so 30 frames per second of local time. Each part keeps
    // one camera: 0, 3, 2 and 2.
    for (float t : {0.5f, 9.0f}) {
        train.render(t);
        kitchen.render(t);
        goggle.render(t);
        start.render(t);
    }
    EXPECT_EQ(log, (std::vector<Frame>{{s1, 0, 15}, {s2, 3, 15}, {s3, 2, 15}, {s4, 2, 15},
                                        {s1, 0, 270}, {s2, 3, 270}, {s3, 2, 270}, {s4, 2, 270}}));
    // Only the start part animates the particle texture, at the local time.
    EXPECT_EQ(particles.depths, (std::vector<float>{0.5f * 0.005f, 9.0f * 0.005f}));
    // The part's depth state: depth test with GL_LESS, back faces culled, no fog.
    EXPECT_EQ(train.depthState->depthTest, 1);
    EXPECT_EQ(train.depthState->depthFunc, static_cast<GLenum>(GL_LESS));
    EXPECT_EQ(train.depthState->cullFace, 1);
    EXPECT_EQ(train.depthState->cullMode, static_cast<GLenum>(GL_BACK));
    EXPECT_EQ(train.depthState->fog, 0);
    // Two draws, one for each render call.
    EXPECT_EQ(static_cast<scenetest::RecordingScene*>(train.scene)->draws, 2);
}

TEST_F(SinglePartTest, GotosleepCutsBetweenCamerasAtItsBounds) {
    GotosleepSceneEffect part;
    const Scene* s = record(part.scene, &log);
    // after is the smallest float above 20.3, so the cut is tested exactly: 20.3 still uses camera
    // 3, the next float uses camera 0.
    const float after = std::nextafter(20.3f, 21.0f);
    // The times lie on both sides of each cut: camera 5 up to 3 s, camera 4 from 3.5 to 6 s,
    // camera 3 from 6.5 to 20.3 s, then camera 0.
    play(part, &log, {1.0f, 3.0f, 3.5f, 6.0f, 6.5f, 20.3f, after, 40.0f});
    EXPECT_EQ(log, (std::vector<Frame>{{s, 5, 30}, {s, 5, 90}, {s, 4, 105}, {s, 4, 180}, {s, 3, 195},
                                        {s, 3, 20.3f * 30.0f}, {s, 0, after * 30.0f}, {s, 0, 1200}}));
}

TEST_F(SinglePartTest, WithoutTheArchiveEveryPartOnlyClears) {
    // Red everywhere; the start part clears to black, the others leave colour alone.
    auto fillRed = [] {
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    // The archive named in SetUp does not exist yet, so every scene read fails and these parts
    // have nothing to draw.
    std::vector<std::unique_ptr<Effect>> parts;
    parts.emplace_back(new TrainSceneEffect());
    parts.emplace_back(new KitchenSceneEffect());
    parts.emplace_back(new GoggleSceneEffect());
    parts.emplace_back(new GotosleepSceneEffect());
    parts.emplace_back(new EntertainmentSceneEffect());
    parts.emplace_back(new WakeUpSceneEffect());
    parts.emplace_back(new WorkWaspSceneEffect());
    parts.emplace_back(new HighhusslutSceneEffect());  // its two boxes: HighhusslutSceneEffectTest
    fillRed();
    for (auto& part : parts) {
        part->init();
        for (float t : {0.0f, 4.0f, 10.0f, 23.0f, 30.0f, 60.0f}) EXPECT_EQ(part->render(t), 1);
    }
    // After six renders of each of the eight parts the pixel is still red, so none of them clears
    // colour.
    auto red = testgl::readPixel(10, 10);
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[1], 0);

    StartSceneEffect start;
    start.init();
    EXPECT_EQ(start.render(1.0f), 1);
    auto black = testgl::readPixel(10, 10);
    EXPECT_EQ(black[0], 0);
    EXPECT_EQ(black[1], 0);
    EXPECT_EQ(black[2], 0);
    // Restores the clear colour that fillRed changed.
    glClearColor(0, 0, 0, 1);

    // Released parts free everything once and still render their clears.
    for (auto& part : parts) {
        EXPECT_EQ(part->release(), 1);
        EXPECT_EQ(part->render(5.0f), 1);
    }
}

}  // namespace
