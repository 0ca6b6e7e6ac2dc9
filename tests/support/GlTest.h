// GoogleTest's side of the headless OpenGL harness.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tools/headless/GlHarness.h"

// Fails the current test at once when there is no OpenGL context.
#define ZZ_REQUIRE_GL()                                                   \
    do {                                                                  \
        std::string why_;                                                 \
        ASSERT_TRUE(testgl::ensureContext(&why_)) << "no OpenGL: " << why_; \
    } while (0)
