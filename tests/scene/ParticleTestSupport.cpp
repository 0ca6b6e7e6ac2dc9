/*
 * Sets up the fixed eye space the tests draw in and turns a feedback buffer into primitives,
 * reading it token by token up to the count that glRenderMode returned, with twelve floats per
 * vertex.
 */
#include "tests/scene/ParticleTestSupport.h"

namespace parttest {

void setUpEyeSpace(const float modelview[16]) {
    glViewport(0, 0, 1024, 768);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-512.0, 512.0, -384.0, 384.0, -10000.0, 10000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelview);
}

std::vector<FeedbackPrimitive> parseFeedback(const std::vector<float>& buffer, int count) {
    std::vector<FeedbackPrimitive> out;
    int i = 0;
    auto vertex = [&]() {
        FeedbackVertex v;
        float* f = &v.x;
        // Fills x through q in order, so the twelve float fields must stay contiguous.
        for (int k = 0; k < 12; ++k) f[k] = buffer[i++];
        return v;
    };
    while (i < count) {
        const GLenum token = static_cast<GLenum>(buffer[i++]);
        FeedbackPrimitive p;
        if (token == GL_POLYGON_TOKEN) {
            p.kind = GL_POLYGON_TOKEN;
            // A polygon token is followed by its vertex count.
            const int n = static_cast<int>(buffer[i++]);
            for (int k = 0; k < n; ++k) p.vertices.push_back(vertex());
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            p.kind = GL_LINE_TOKEN;
            p.vertices.push_back(vertex());
            p.vertices.push_back(vertex());
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            p.kind = token;
            p.vertices.push_back(vertex());
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            // A pass-through token carries one value, which is skipped.
            ++i;
            continue;
        } else {
            // An unknown token stops parsing.
            break;
        }
        out.push_back(p);
    }
    return out;
}

}  // namespace parttest
