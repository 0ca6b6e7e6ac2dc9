// Spectrum overlays: up to four variants of three additive full-screen quads,
// opacities from time and from bands of the current music spectrum.
#include "effects/OverlayEffect.h"

#include <cmath>

#include "core/DemoGlobals.h"
#include "core/DrawSetup.h"
#include "effects/ScreenSteps.h"
#include "resources/TextureManager.h"

namespace {

constexpr int kSpectrumSize = 512;
constexpr float kOneThird = 1.0f / 3.0f;

// factor * (g_spectrum[first] + ... + g_spectrum[last]), each term scaled as it
// is added, lowest index first. No spectrum reads as silence.
float bandSum(int first, int last, float factor) {
    float sum = 0.0f;
    if (g_spectrum == nullptr) return sum;
    for (int i = first; i <= last && i < kSpectrumSize; ++i) sum += factor * g_spectrum[i];
    return sum;
}

void fullQuad(GLuint id, float opacity) {
    glBindTexture(GL_TEXTURE_2D, id);
    glColor4f(1.0f, 1.0f, 1.0f, opacity);
    // Added with (source alpha, one): at opacity 0 or below (clamped to 0) the
    // quad adds nothing, and a full-screen quad is not free to fill. Its last
    // texture coordinate stays current for later drawing all the same.
    if (opacity <= 0.0f) {
        glTexCoord2f(0.0f, 0.0f);
        return;
    }
    screensteps::texturedQuad(0.0f, 0.0f, 1024.0f, 512.0f);
}

}  // namespace

OverlayEffect::OverlayEffect(int type) : type(type), depthState(new DepthState) {
    overlay1 = g_textureManager.load("overlay1.jpg", false, GL_RGB);
    overlay2 = g_textureManager.load("overlay2.jpg", false, GL_RGB);
    overlay3 = g_textureManager.load("overlay3.jpg", false, GL_RGB);
    overlay4 = g_textureManager.load("overlay4.jpg", false, GL_RGB);
}

OverlayEffect::~OverlayEffect() {
    g_textureManager.release(overlay1);
    g_textureManager.release(overlay2);
    g_textureManager.release(overlay3);
    g_textureManager.release(overlay4);
}

int OverlayEffect::init() {
    setScreenDepthState(depthState.get());
    return 1;
}

int OverlayEffect::render(float t) {
    glClear(GL_DEPTH_BUFFER_BIT);
    g_renderStateCache.applyDepthState(depthState.get());
    pushScreenSpace(1024, 512);

    // Types 3 to 5 run their own variant and every higher one; 1, 2 and 6 only their own.
    if (type == 1 || type == 2) {
        drawVariant(type, t);
    } else if (type >= 3 && type <= 6) {
        for (int variant = type; variant <= 6; ++variant) drawVariant(variant, t);
    }

    popScreenSpace();
    return 1;
}

void OverlayEffect::drawVariant(int variant, float t) {
    GLuint pictures[3];
    float opacities[3];
    switch (variant) {
        case 1:
            pictures[0] = overlay1, opacities[0] = static_cast<float>(0.4 + 0.3 * std::sin(0.2 * t));
            pictures[1] = overlay2, opacities[1] = bandSum(50, 89, 10.0f);
            pictures[2] = overlay3, opacities[2] = bandSum(90, 119, 10.0f);
            break;
        case 2: {
            const float c = static_cast<float>(std::cos(0.3925 * t));
            pictures[0] = overlay3, opacities[0] = bandSum(20, 49, c * 10.0f);
            pictures[1] = overlay4, opacities[1] = static_cast<float>(c * 0.3 * (1.0 + std::sin(t * kOneThird)));
            pictures[2] = overlay1, opacities[2] = bandSum(90, 119, c * 10.0f);
            break;
        }
        case 3:
            pictures[0] = overlay4, opacities[0] = static_cast<float>(0.3 * (1.0 + std::sin(t * kOneThird)));
            pictures[1] = overlay1, opacities[1] = bandSum(50, 89, 10.0f);
            pictures[2] = overlay2, opacities[2] = bandSum(90, 119, 10.0f);
            break;
        case 4:
            pictures[0] = overlay3, opacities[0] = static_cast<float>(0.3 * (1.0 + std::sin(0.5 * t)));
            pictures[1] = overlay4, opacities[1] = bandSum(50, 89, 10.0f);
            pictures[2] = overlay1, opacities[2] = bandSum(90, 119, 10.0f);
            break;
        case 5:
            pictures[0] = overlay2, opacities[0] = static_cast<float>(0.2 + 0.1 * std::sin(0.25 * t));
            pictures[1] = overlay3, opacities[1] = bandSum(50, 89, 10.0f);
            pictures[2] = overlay4, opacities[2] = bandSum(90, 119, 10.0f);
            break;
        default:  // 6
            pictures[0] = overlay2, opacities[0] = static_cast<float>(0.2 * (1.0 + std::sin(t * kOneThird)));
            pictures[1] = overlay3, opacities[1] = bandSum(50, 89, 5.0f);
            pictures[2] = overlay4, opacities[2] = bandSum(90, 119, 5.0f);
            break;
    }

    screensteps::unitOneOff();
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, pictures[0]);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    for (int i = 0; i < 3; ++i) fullQuad(pictures[i], opacities[i]);
    // Directly: the cache keeps believing what the depth state asked for.
    // Colour white and lighting on, as every 2D effect leaves them for the 3D parts.
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_LIGHTING);
}
