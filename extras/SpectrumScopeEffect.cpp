// Spectrum scope: 512 points at two units' pitch, height 10000 per unit of
// magnitude above a 5-unit floor.
#include "extras/SpectrumScopeEffect.h"

#include "core/DrawSetup.h"
#include "core/GlApi.h"
#include "core/RenderStateCache.h"
#include "extras/SpectrumNoiseEffect.h"

namespace {
constexpr int kBins = 512;
}

// The int argument is ignored; history starts zeroed, so the first frame's faint points sit on the
// 5-unit floor.
SpectrumScopeEffect::SpectrumScopeEffect(int) : depthState(new DepthState), history(new float[kBins]()) {}

SpectrumScopeEffect::~SpectrumScopeEffect() {
    delete depthState;
    delete[] history;
}

int SpectrumScopeEffect::init() {
    setSceneDepthState(depthState);
    return 1;
}

// Colour and depth are both cleared, so the scope replaces what earlier layers drew; t is not
// used.
int SpectrumScopeEffect::render(float) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    g_renderStateCache.applyDepthState(depthState);
    pushScreenSpace(1024, 512);
    drawPoints();
    popScreenSpace();
    return 1;
}

void SpectrumScopeEffect::drawPoints() {
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glPointSize(2);
    glBegin(GL_POINTS);
    // Two points per bin at x = 2i: the current magnitude at alpha 0.4 and the previous frame's at
    // 0.2. Example: magnitude 0.01 plots at 0.01 * 10000 + 5 = 105.
    for (int i = 0; i < kBins; ++i) {
        const float x = 2.0f * i;
        glColor4f(1, 1, 1, 0.4f);
        glVertex3f(x, spectrumAt(i) * 10000.0f + 5.0f, 0);
        glColor4f(1, 1, 1, 0.2f);
        glVertex3f(x, history[i] * 10000.0f + 5.0f, 0);
    }
    glEnd();
    // Copied only after every point is sent, so next frame's faint points show this frame's
    // spectrum.
    for (int i = 0; i < kBins; ++i) history[i] = spectrumAt(i);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}
