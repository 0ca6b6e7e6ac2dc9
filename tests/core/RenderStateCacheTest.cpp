// Render-state cache: which GL calls a request issues.
#include <gtest/gtest.h>

#include "core/RenderStateCache.h"
#include "tests/core/GlCallRecorder.h"
#include "tests/support/GlTest.h"

namespace {

using glrec::Call;
using glrec::enumCall;

// forceAll in SetUp sets both the cache's belief and GL to the defaults: culling on with GL_BACK,
// depth testing on with GL_LESS, and fog off. Each test therefore starts from a known state.
class RenderStateCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZZ_REQUIRE_GL();
        cache.forceAll();
    }
    RenderStateCache cache;
};

// The beliefs are cleared by hand without telling GL, so the first request enables culling and
// depth testing. The second finds them on and only repeats the face and the function.
TEST_F(RenderStateCacheTest, RepeatedRequestEnablesOnceButSetsFaceAndFunctionEveryTime) {
    cache.current.cullFace = 0;
    cache.current.depthTest = 0;
    DepthState on;
    on.cullMode = GL_FRONT;
    on.depthFunc = GL_LEQUAL;
    glrec::start();
    cache.applyDepthState(&on);
    cache.applyDepthState(&on);
    std::vector<Call> calls = glrec::stop();
    std::vector<Call> expected = {
        enumCall("glEnable", GL_CULL_FACE), enumCall("glCullFace", GL_FRONT),
        enumCall("glEnable", GL_DEPTH_TEST), enumCall("glDepthFunc", GL_LEQUAL),
        enumCall("glCullFace", GL_FRONT), enumCall("glDepthFunc", GL_LEQUAL),
    };
    EXPECT_EQ(calls, expected);
    // The face and function are issued, not cached.
    EXPECT_EQ(cache.current.cullMode, static_cast<GLenum>(GL_BACK));
    EXPECT_EQ(cache.current.depthFunc, static_cast<GLenum>(GL_LESS));
}

TEST_F(RenderStateCacheTest, RequestEqualToTheBeliefIssuesNothingEvenIfOpenGLDiffers) {
    DepthState off;
    off.cullFace = 0;
    off.depthTest = 0;
    cache.applyDepthState(&off);
    glEnable(GL_CULL_FACE);  // past the cache
    glrec::start();
    cache.applyDepthState(&off);
    // The repeated request is judged against the belief alone, so nothing is issued and the stray
    // enable stays.
    EXPECT_TRUE(glrec::stop().empty());
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(RenderStateCacheTest, FogOnThenOffIssuesOneEnableAndOneDisable) {
    DepthState fogOn;
    fogOn.fog = 1;
    fogOn.cullFace = 0;
    fogOn.depthTest = 0;
    DepthState fogOff = fogOn;
    fogOff.fog = 0;
    glrec::start();
    cache.applyDepthState(&fogOn);
    cache.applyDepthState(&fogOn);
    cache.applyDepthState(&fogOff);
    cache.applyDepthState(&fogOff);
    std::vector<Call> fogCalls;
    for (const Call& c : glrec::stop()) {
        // Keeping only the GL_FOG calls drops the cull and depth disables from the first request,
        // which come because both beliefs start on.
        if (c.value == GL_FOG) fogCalls.push_back(c);
    }
    EXPECT_EQ(fogCalls, (std::vector<Call>{enumCall("glEnable", GL_FOG), enumCall("glDisable", GL_FOG)}));
}

// forceAll issues each call even where the belief already holds the default, as cullFace 1 does
// here. It then sets the belief to the defaults and returns 1.
TEST_F(RenderStateCacheTest, ForceAllIssuesAllFiveCallsWhateverTheBelief) {
    cache.current.cullFace = 1;
    cache.current.depthTest = 0;
    cache.current.fog = 1;
    cache.current.cullMode = GL_FRONT;
    cache.current.depthFunc = GL_ALWAYS;
    glrec::start();
    EXPECT_EQ(cache.forceAll(), 1);
    std::vector<Call> expected = {
        enumCall("glEnable", GL_CULL_FACE), enumCall("glCullFace", GL_BACK),
        enumCall("glEnable", GL_DEPTH_TEST), enumCall("glDepthFunc", GL_LESS),
        enumCall("glDisable", GL_FOG),
    };
    EXPECT_EQ(glrec::stop(), expected);
    EXPECT_EQ(cache.current.cullFace, 1);
    EXPECT_EQ(cache.current.depthTest, 1);
    EXPECT_EQ(cache.current.fog, 0);
    EXPECT_EQ(cache.current.cullMode, static_cast<GLenum>(GL_BACK));
    EXPECT_EQ(cache.current.depthFunc, static_cast<GLenum>(GL_LESS));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
}

// Unlike the fixture tests, this one skips the GL requirement and only reads what the constructor
// fills in: two unit records of each kind, for units 0 and 1.
TEST(RenderStateCacheRecords, DefaultsAndTextureUnits) {
    RenderStateCache cache;
    ASSERT_EQ(cache.currentUnits.size(), 2u);
    ASSERT_EQ(cache.defaultUnits.size(), 2u);
    EXPECT_EQ(cache.currentUnits[0]->unit, static_cast<GLenum>(GL_TEXTURE0_ARB));
    EXPECT_EQ(cache.currentUnits[1]->unit, static_cast<GLenum>(GL_TEXTURE1_ARB));
    EXPECT_EQ(cache.defaultUnits[1]->texGenMode, static_cast<GLenum>(GL_REFLECTION_MAP_ARB));
    EXPECT_EQ(cache.defaults.depthFunc, static_cast<GLenum>(GL_LESS));
    EXPECT_EQ(cache.defaults.fog, 0);
}

}  // namespace
