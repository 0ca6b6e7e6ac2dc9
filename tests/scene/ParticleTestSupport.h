// Helpers of the particle tests: the generator's sequence from a seed, taken
// ahead of the code under test, and the vertices a draw hands to OpenGL,
// captured in feedback mode.
#pragma once

#include <cstddef>
#include <vector>

#include "core/GlApi.h"
#include "platform/crt/Random.h"

namespace parttest {

// The first n draws after crt::srand(seed). Leaves the generator seeded with
// seed again, so the code under test starts from the same point.
class Draws {
public:
    Draws(unsigned seed, int n) {
        crt::srand(seed);
        for (int i = 0; i < n; ++i) values_.push_back(crt::rand());
        crt::srand(seed);
    }
    int next() { return values_.at(pos_++); }
    float mod(int m) { return static_cast<float>(next() % m); }
    float q() { return mod(1000) * 0.001f; }
    size_t used() const { return pos_; }
    // The draw that follows the ones taken: what crt::rand must return next
    // when the code under test consumed exactly as many.
    int following() const { return values_.at(pos_); }

private:
    std::vector<int> values_;
    size_t pos_ = 0;
};

struct FeedbackVertex {
    float x, y, z, w;
    float r, g, b, a;
    float s, t, p, q;
};

struct FeedbackPrimitive {
    GLenum kind;  // GL_POLYGON_TOKEN or GL_LINE_TOKEN (line resets included)
    std::vector<FeedbackVertex> vertices;
};

// Viewport 1024 x 768, projection glOrtho(-512, 512, -384, 384, -10000, 10000):
// window coordinates are eye coordinates shifted by (512, 384).
void setUpEyeSpace(const float modelview[16]);

// Runs draw in feedback mode (GL_4D_COLOR_TEXTURE) and parses what came back.
template <typename F>
std::vector<FeedbackPrimitive> capture(F draw);

std::vector<FeedbackPrimitive> parseFeedback(const std::vector<float>& buffer, int count);

template <typename F>
std::vector<FeedbackPrimitive> capture(F draw) {
    std::vector<float> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_4D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const int count = glRenderMode(GL_RENDER);
    return parseFeedback(buffer, count);
}

}  // namespace parttest
