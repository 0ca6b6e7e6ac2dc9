// The glow disc: body fan, 640 thin rays and 1280 thick rays, all fading to
// alpha 0 at their outer ends.
#include "extras/GlowDiscEffect.h"

#include <cmath>

#include "core/GlApi.h"
#include "platform/crt/Random.h"

namespace {
// Each ray turns by 2 × kRayStep, so the 640 thin rays go once around the circle, and the 1280
// thick rays go around twice (d and d + 640 point the same way).
constexpr float kRayStep = 0.0049087387f;  // pi / 640
// m = 0, 2, …, 64 gives 33 rim vertices from 0 to 2π, the last one closing the fan on the first.
constexpr float kRimStep = 0.09817477f;    // pi / 32
// 0.01 × 628 ≈ 2π, so one period of the counter is about one full sway of the disc.
constexpr int kPeriod = 628;
}  // namespace

// t is ignored; the motion comes from drawDisc's frame counter, which advances once per call, so
// the speed follows the call rate.
int GlowDiscEffect::render(float) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -1.5, 1.5, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    drawDisc();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    return 1;
}

void GlowDiscEffect::drawDisc() {
    // The counter is static, so it is shared by every instance and keeps running across frames.
    static int frameCounter = 0;
    // Line width, smoothing and the blend function changed below are restored on exit by this push
    // and the matching pop.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    const int n = (frameCounter + 1) % kPeriod;
    frameCounter = n;
    // Reseeding every frame replays the same random sequence, so each ray keeps its random length
    // and only the sine terms move.
    crt::srand(1);
    // The disc sways horizontally between -1 and 1 at height 0.5.
    glTranslatef(std::sin(0.01f * n), 0.5f, 0);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_TRIANGLE_FAN);
    glColor4f(1, 1, 0.8f, 0.5f);
    glVertex3f(0, 0, 0);
    glColor4f(1, 0.2f, 0, 0);
    for (int m = 0; m <= 64; m += 2) {
        const float a = m * kRimStep;
        glVertex3f(std::cos(a), std::sin(a), 0);
    }
    glEnd();

    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(1);
    glBegin(GL_LINES);
    for (int d = 0; d < 640; ++d) {
        glColor4f(1, 0.8f, 0.5f, 0.1f);
        glVertex3f(0, 0, 0);
        float length;
        // Every third ray (d % 3 == 0) has a fixed length of 0 to 0.9. The others get 0 to 1.8
        // plus a sine term that grows with d.
        if (d % 3 != 0) length = 0.2f * (crt::rand() % 10) + 0.2f * std::sin(0.001f * d * n);
        else length = 0.1f * (crt::rand() % 10);
        const float a = d * 2 * kRayStep;
        glColor4f(0.5f, 0.2f, 0, 0);
        glVertex3f(length * std::cos(a), length * std::sin(a), 0);
    }
    glEnd();

    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(3);
    glBegin(GL_LINES);
    for (int d = 0; d < 1280; ++d) {
        glColor4f(1, 0.9f, 0.5f, 0.1f);
        glVertex3f(0, 0, 0);
        // s lies between 0 and 2 and adds to a random base of 0 to 3.6.
        const float s = std::fabs(2 * std::sin(n * (0.00002f * d + 0.001f)));
        const int r = crt::rand();
        const float length = 0.4f * (r % 10) + s;
        const float a = d * 2 * kRayStep;
        glColor4f(0.5f, 0.2f, 0.1f, 0);
        glVertex3f(length * std::cos(a), length * std::sin(a), 0);
    }
    glEnd();

    glPopMatrix();
    glPopAttrib();
    glColor4f(1, 1, 1, 1);
}
