// Captures the lines an effect draws with OpenGL feedback, mapped back to
// object coordinates: the projection is identity and the modelview scales by
// 1/256 into a 512 x 512 viewport, so lines up to 256 units from the origin
// stay unclipped.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "core/GlApi.h"

namespace testfx {

struct LineVertex {
    std::array<float, 3> p;
    std::array<float, 3> rgb;
};
struct Line {
    LineVertex a, b;
};

inline std::vector<Line> captureLines(const std::function<void()>& draw) {
    static std::vector<GLfloat> buffer(1 << 20);
    glViewport(0, 0, 512, 512);
    glDepthRange(0, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(1.0f / 256, 1.0f / 256, 1.0f / 256);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const int n = glRenderMode(GL_RENDER);
    std::vector<Line> lines;
    auto vertex = [&](int at) {
        LineVertex v;
        v.p = {buffer[at] - 256.0f, buffer[at + 1] - 256.0f, (2.0f * buffer[at + 2] - 1.0f) * 256.0f};
        v.rgb = {buffer[at + 3], buffer[at + 4], buffer[at + 5]};
        return v;
    };
    for (int at = 0; at < n;) {
        const int token = static_cast<int>(buffer[at]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            lines.push_back({vertex(at + 1), vertex(at + 8)});
            at += 15;
        } else if (token == GL_POINT_TOKEN) {
            at += 8;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            at += 2;
        } else {
            break;
        }
    }
    return lines;
}

}  // namespace testfx
