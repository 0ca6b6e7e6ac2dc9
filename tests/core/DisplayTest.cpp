// Depth clears skipped only when the buffer provably still holds the earlier
// clear. A skip is made visible by an effect that writes depth yet declares it
// did not: after a skipped clear the written depth is still there.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "core/Display.h"
#include "core/GlApi.h"
#include "core/Timeline.h"
#include "tests/support/GlHarness.h"

namespace {

constexpr float kWritten = 0.75f;  // window depth the writes leave

class StepEffect : public Effect {
public:
    explicit StepEffect(std::function<void()> step) : step_(std::move(step)) {}
    int init() override { return 1; }
    int render(float) override {
        step_();
        return 1;
    }

private:
    std::function<void()> step_;
};

// A full-viewport quad that writes depth kWritten and no colour.
void writeDepth() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    const float z = kWritten * 2.0f - 1.0f;
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, -1.0f, z);
    glVertex3f(1.0f, -1.0f, z);
    glVertex3f(1.0f, 1.0f, z);
    glVertex3f(-1.0f, 1.0f, z);
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthFunc(GL_LESS);
}

float depthAt(int x, int y) {
    float depth = -1.0f;
    glFinish();
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

class DepthClearTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZZ_REQUIRE_GL();
        glViewport(0, 0, 64, 64);
        glDisable(GL_SCISSOR_TEST);
        glClearDepth(1.0);
        depthUnknown();
    }
    void TearDown() override {
        glDisable(GL_SCISSOR_TEST);
        glClearDepth(1.0);
        glDepthMask(GL_TRUE);
        depthUnknown();
    }
    // One timeline frame of the steps, in order.
    void play(std::vector<std::function<void()>> steps) {
        Timeline timeline;
        timeline.createLayers(1);
        for (auto& step : steps) timeline.add(new StepEffect(std::move(step)), 0, 0.0f, 10.0f);
        timeline.prepare();
        timeline.render(5.0f);
    }
};

// Cleared, then depth written behind a declaration that nothing was written.
const std::function<void()> kClearWriteClaimUntouched = [] {
    clearDepthBuffer();
    writeDepth();
    depthUntouched();
};

TEST_F(DepthClearTest, ClearAfterEffectsThatLeftDepthAloneIsSkippedOtherwiseDone) {
    const struct {
        const char* name;
        std::vector<std::function<void()>> steps;
        float expected;  // depth at the end of the frame
    } cases[] = {
        {"skipped after a declared effect", {kClearWriteClaimUntouched, [] { clearDepthBuffer(); }}, kWritten},
        {"skipped across two declared effects",
         {kClearWriteClaimUntouched, [] { depthUntouched(); }, [] { clearDepthBuffer(); }},
         kWritten},
        {"done after an effect that declared nothing",
         {[] {
              clearDepthBuffer();
              writeDepth();
          },
          [] { clearDepthBuffer(); }},
         1.0f},
        {"done when an undeclared effect came between",
         {kClearWriteClaimUntouched, [] {}, [] { clearDepthBuffer(); }},
         1.0f},
        {"done with another clear value",
         {kClearWriteClaimUntouched,
          [] {
              glClearDepth(0.25);
              clearDepthBuffer();
          }},
         0.25f},
        {"done with the scissor test on",
         {kClearWriteClaimUntouched,
          [] {
              glEnable(GL_SCISSOR_TEST);
              glScissor(0, 0, 64, 64);
              clearDepthBuffer();
          }},
         1.0f},
        {"done when the first clear could not write",
         {[] {
              glDepthMask(GL_FALSE);
              clearDepthBuffer();
              glDepthMask(GL_TRUE);
              writeDepth();
              depthUntouched();
          },
          [] { clearDepthBuffer(); }},
         1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        depthUnknown();
        glClearDepth(1.0);
        play(c.steps);
        EXPECT_FLOAT_EQ(depthAt(32, 32), c.expected);
        TearDown();
    }
}

TEST_F(DepthClearTest, EveryClearIsDoneOutsideTheTimelineAndAtTheStartOfEachFrame) {
    // By hand, with no effect boundary: the second clear is real.
    clearDepthBuffer();
    writeDepth();
    depthUntouched();
    clearDepthBuffer();
    EXPECT_FLOAT_EQ(depthAt(32, 32), 1.0f);

    // A new timeline frame forgets what the last one left: its first clear is real.
    int frame = 0;
    Timeline timeline;
    timeline.createLayers(1);
    timeline.add(new StepEffect([&frame] {
                     if (frame++ == 0)
                         kClearWriteClaimUntouched();
                     else
                         clearDepthBuffer();
                 }),
                 0, 0.0f, 10.0f);
    timeline.prepare();
    timeline.render(5.0f);
    EXPECT_FLOAT_EQ(depthAt(32, 32), kWritten);
    timeline.render(5.0f);
    EXPECT_FLOAT_EQ(depthAt(32, 32), 1.0f);
}

}  // namespace
