// The scene player's time and camera: scene frame = 30 t, camera 0, one
// update and one draw a frame.
#include <gtest/gtest.h>

#include <vector>

#include "extras/ScenePlayerEffect.h"
#include "scene/Scene.h"
#include "tests/extras/ArchiveFixture.h"
#include "tests/support/GlTest.h"

namespace {

class RecordingScene : public Scene {
public:
    int update(float frame) override {
        frames.push_back(frame);
        return 1;
    }
    void draw() override { ++draws; }
    std::vector<float> frames;
    int draws = 0;
};

}  // namespace

TEST(ScenePlayerEffect, UpdatesAtThirtyFramesASecondAndDrawsOnce) {
    ZZ_REQUIRE_GL();
    testdata::DataFolder folder;
    ScenePlayerEffect effect("scenes/missing.ksf");  // unreadable: an empty scene
    EXPECT_EQ(effect.scene->cameraIndex, 0);
    EXPECT_EQ(effect.init(), 1);
    EXPECT_EQ(effect.render(0.5f), 1);  // the empty scene plays without trouble
    delete effect.scene;
    auto* recording = new RecordingScene();
    effect.scene = recording;
    for (float t : {0.0f, 2.0f, 10.5f}) EXPECT_EQ(effect.render(t), 1);
    EXPECT_EQ(recording->frames, (std::vector<float>{0.0f, 60.0f, 315.0f}));
    EXPECT_EQ(recording->draws, 3);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);  // the push is popped
}
