// Records the calls the program makes to a few OpenGL entry points. The test
// program is linked with --wrap for them, so every call from the program's
// libraries passes through here on its way to the real function.
#pragma once

#include <string>
#include <vector>

#include "core/GlApi.h"

namespace glrec {

struct Call {
    std::string name;    // "glEnable", "glDisable", "glCullFace", "glDepthFunc", "glTexCoord2f", "glVertex2f"
    GLenum value = 0;    // the enum argument of the first four
    float x = 0, y = 0;  // the two float arguments of the last two

    bool operator==(const Call& o) const { return name == o.name && value == o.value && x == o.x && y == o.y; }
};

void start();              // clears the record and starts recording
std::vector<Call> stop();  // stops and hands back what was recorded

Call enumCall(const char* name, GLenum value);

}  // namespace glrec
