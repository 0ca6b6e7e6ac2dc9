// Shared by the tests of the small full-screen effects: a viewport in the
// effect's own units and the state every 2D effect must leave.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/GlApi.h"

namespace fxtest {

// A w x h texture of one colour, nearest sampling.
inline GLuint solidTexture(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> texels(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < texels.size(); i += 4) {
        texels[i] = r;
        texels[i + 1] = g;
        texels[i + 2] = b;
        texels[i + 3] = 255;
    }
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return tex;
}

// The state a frame of the demo starts from: the winding and culled face fixed
// at start-up (clockwise fronts, so the effects' quads that run clockwise with y
// up face the viewer), and depth test, culling and lighting on, blending off and
// colour white, as every effect leaves them. A fresh context has culling off, so
// without this a test would pass alone and fail after any test that drew.
inline void demoState() {
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
}

// Starts a frame: the demo's state, a w x h viewport, colour grey, depth cleared.
inline void clearTo(float grey, int w, int h) {
    demoState();
    glViewport(0, 0, w, h);
    glClearColor(grey, grey, grey, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Depth test, culling and lighting on, blending off, colour white.
inline void expect3dStateRestored() {
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(c[0], 1);
    EXPECT_FLOAT_EQ(c[3], 1);
}

}  // namespace fxtest
