// The glow disc: driven by its frame counter, the same picture for the same
// counter, the generator and the GL state left as the drawing promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "core/GlApi.h"
#include "extras/GlowDiscEffect.h"
#include "platform/crt/Random.h"
#include "tests/support/GlTest.h"

namespace {

constexpr int kW = 400, kH = 300;  // 100 pixels per unit of the -2..2 x -1.5..1.5 space

std::vector<uint8_t> frame() {
    std::vector<uint8_t> px(kW * kH * 4);
    glFinish();
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

TEST(GlowDiscEffectTest, SameCounterSamePictureWhateverTheTime) {
    ZZ_REQUIRE_GL();
    glViewport(0, 0, kW, kH);
    GlowDiscEffect fx;
    fx.render(0.0f);  // the process's first drawing: n = 1
    const std::vector<uint8_t> first = frame();
    // The body's centre sits at (sin 0.01, 0.5): pixel (201, 200).
    const auto centre = testgl::readPixel(201, 200);
    EXPECT_GT(centre[0], 200);
    EXPECT_GT(centre[1], 150);
    fx.render(0.0f);  // n = 2
    const std::vector<uint8_t> second = frame();
    EXPECT_NE(first, second) << "the disc moves and the rays breathe";
    for (int n = 3; n <= 628; ++n) fx.render(static_cast<float>(n));  // n runs up to 0
    const auto back = testgl::readPixel(200, 200);
    EXPECT_GT(back[0], 200) << "n 0: the disc at x 0";
    fx.render(99.0f);  // n = 1 again
    EXPECT_EQ(frame(), first);
}

TEST(GlowDiscEffectTest, ReplaysTheGeneratorAndRestoresTheState) {
    ZZ_REQUIRE_GL();
    glViewport(0, 0, kW, kH);
    crt::srand(1);
    for (int i = 0; i < 1920; ++i) crt::rand();
    const int next = crt::rand();

    glMatrixMode(GL_MODELVIEW);
    glLineWidth(2);
    glDisable(GL_LINE_SMOOTH);
    glBlendFunc(GL_ONE, GL_ZERO);
    glEnable(GL_BLEND);
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    crt::srand(77);
    GlowDiscEffect fx;
    fx.drawDisc();
    EXPECT_EQ(crt::rand(), next) << "1920 draws after the seed 1";

    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 2.0f);
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_ONE) << "the drawing's blend functions are popped";
    EXPECT_EQ(dst, GL_ZERO);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(c[1], 1.0f) << "the colour ends white";
    EXPECT_FLOAT_EQ(c[3], 1.0f);

    fx.render(0.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

// What one drawing sent, read back through OpenGL feedback in object units:
// identity projection, a modelview that scales by 1/256 into a 512 x 512
// viewport, so every ray (up to 5.6 units) stays unclipped.
struct Vertex {
    double x, y, r, g, b, a;
};
struct Capture {
    std::vector<std::vector<Vertex>> polygons;
    std::vector<std::pair<Vertex, Vertex>> lines;
};

Capture captureDrawing(GlowDiscEffect& fx) {
    static std::vector<GLfloat> buffer(1 << 20);
    glViewport(0, 0, 512, 512);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(1.0f / 256, 1.0f / 256, 1.0f / 256);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    fx.drawDisc();
    const int n = glRenderMode(GL_RENDER);
    glLoadIdentity();
    Capture c;
    auto vertex = [&](int at) {
        return Vertex{buffer[at] - 256.0, buffer[at + 1] - 256.0, buffer[at + 3], buffer[at + 4], buffer[at + 5],
                      buffer[at + 6]};
    };
    for (int at = 0; at < n;) {
        const int token = static_cast<int>(buffer[at]);
        if (token == GL_POLYGON_TOKEN) {
            const int count = static_cast<int>(buffer[at + 1]);
            std::vector<Vertex> poly;
            for (int k = 0; k < count; ++k) poly.push_back(vertex(at + 2 + 7 * k));
            c.polygons.push_back(poly);
            at += 2 + 7 * count;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            c.lines.push_back({vertex(at + 1), vertex(at + 8)});
            at += 15;
        } else {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return c;
}

// The program's generator, written out: seed = seed * 214013 + 2531011.
struct Lcg {
    uint32_t seed = 1;
    int next() {
        seed = seed * 214013u + 2531011u;
        return static_cast<int>((seed >> 16) & 0x7FFF);
    }
};

struct Ray {
    double length, angle;
};

// The 640 thin and 1280 thick rays of frame n, from the seed 1.
std::vector<Ray> expectedRays(int n) {
    Lcg lcg;
    std::vector<Ray> rays;
    for (int d = 0; d < 640; ++d) {
        const int r = lcg.next() % 10;
        const double length = d % 3 != 0 ? 0.2 * r + 0.2 * std::sin(0.001 * d * n) : 0.1 * r;
        rays.push_back({length, d * M_PI / 320});
    }
    for (int d = 0; d < 1280; ++d) {
        const double s = std::fabs(2 * std::sin(n * (0.00002 * d + 0.001)));
        rays.push_back({0.4 * (lcg.next() % 10) + s, d * M_PI / 320});
    }
    return rays;
}

// How far the captured rays lie from those of frame n at the given centre.
double rayError(const Capture& c, int n, double cx, double cy) {
    const std::vector<Ray> want = expectedRays(n);
    if (c.lines.size() != want.size()) return 1e9;
    double worst = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        const Vertex& a = c.lines[i].first;
        const Vertex& b = c.lines[i].second;
        worst = std::max({worst, std::fabs(a.x - cx), std::fabs(a.y - cy),
                          std::fabs(b.x - (cx + want[i].length * std::cos(want[i].angle))),
                          std::fabs(b.y - (cy + want[i].length * std::sin(want[i].angle)))});
    }
    return worst;
}

// The counter is shared by the whole process, so the frame is found from the
// drawing: the centre's x is sin(0.01 n), and only one n in 0 ... 627 also
// gives every ray.
int frameOf(const Capture& c) {
    if (c.polygons.empty()) return -1;
    const Vertex& centre = c.polygons[0][0];
    int found = -1;
    for (int n = 0; n < 628; ++n) {
        if (std::fabs(std::sin(0.01 * n) - centre.x) > 1e-4) continue;
        if (rayError(c, n, std::sin(0.01 * n), 0.5) < 2e-4) {
            EXPECT_EQ(found, -1) << "two frames fit the drawing";
            found = n;
        }
    }
    return found;
}

void expectColour(const Vertex& v, double r, double g, double b, double a, const char* what) {
    EXPECT_NEAR(v.r, r, 1e-3) << what;
    EXPECT_NEAR(v.g, g, 1e-3) << what;
    EXPECT_NEAR(v.b, b, 1e-3) << what;
    EXPECT_NEAR(v.a, a, 1e-3) << what;
}

TEST(GlowDiscEffectTest, BodyAndRaysFollowTheFrameCounter) {
    ZZ_REQUIRE_GL();
    GlowDiscEffect fx;
    const Capture first = captureDrawing(fx);
    const int n = frameOf(first);
    ASSERT_GE(n, 0) << "no frame 0 ... 627 gives these rays";
    const double cx = std::sin(0.01 * n), cy = 0.5;

    // The body: 32 triangles of a fan around the centre, each with the centre in
    // its colour and two rim points on the unit circle, 1/32 turn apart.
    ASSERT_EQ(first.polygons.size(), 32u);
    std::set<int> steps;
    for (const std::vector<Vertex>& tri : first.polygons) {
        ASSERT_EQ(tri.size(), 3u);
        int centres = 0;
        for (const Vertex& v : tri) {
            const double dx = v.x - cx, dy = v.y - cy;
            if (std::hypot(dx, dy) < 1e-4) {
                ++centres;
                expectColour(v, 1, 1, 0.8, 0.5, "body centre");
                continue;
            }
            EXPECT_NEAR(std::hypot(dx, dy), 1.0, 1e-4) << "rim point";
            expectColour(v, 1, 0.2, 0, 0, "rim");
            const double k = std::atan2(dy, dx) / (M_PI / 16);
            EXPECT_NEAR(k, std::round(k), 1e-3) << "rim angle";
            steps.insert((static_cast<int>(std::lround(k)) + 32) % 32);
        }
        EXPECT_EQ(centres, 1);
    }
    EXPECT_EQ(steps.size(), 32u) << "the fan closes the circle";

    // The rays start at the centre; colours fade out to alpha 0.
    ASSERT_EQ(first.lines.size(), 1920u);
    EXPECT_LT(rayError(first, n, cx, cy), 2e-4);
    for (size_t i = 0; i < first.lines.size(); i += 97) {
        const bool thin = i < 640;
        expectColour(first.lines[i].first, 1, thin ? 0.8 : 0.9, 0.5, 0.1, thin ? "thin start" : "thick start");
        expectColour(first.lines[i].second, 0.5, 0.2, thin ? 0 : 0.1, 0, thin ? "thin end" : "thick end");
    }
    expectColour(first.lines[639].second, 0.5, 0.2, 0, 0, "last thin end");
    expectColour(first.lines[640].first, 1, 0.9, 0.5, 0.1, "first thick start");

    // The next drawing is frame n + 1, wrapping after 627.
    const Capture second = captureDrawing(fx);
    const int next = (n + 1) % 628;
    EXPECT_LT(rayError(second, next, std::sin(0.01 * next), 0.5), 2e-4) << "frame " << next;
}

}  // namespace
