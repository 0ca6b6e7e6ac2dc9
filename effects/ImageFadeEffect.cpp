// The image fade: one textured quad over the 640 x 480 space with a flag-driven
// clear, blend and opacity; leaves the state the 3D parts expect.
#include "effects/ImageFadeEffect.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "effects/ScreenSteps.h"
#include "resources/TextureManager.h"

namespace {

// The picture of a 1024 x 512 texture that holds a 640 x 480 image at its start.
constexpr float kWindowS = 0.625f;
constexpr float kWindowT = 0.9375f;

// Texture row 0 at the top of the screen.
void drawQuad(float s, float t) {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, t);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glTexCoord2f(s, t);
    glVertex3f(640.0f, 0.0f, 0.0f);
    glTexCoord2f(s, 0.0f);
    glVertex3f(640.0f, 480.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(0.0f, 480.0f, 0.0f);
    glEnd();
}

// The quad of drawQuad(s, t), filled only within the window box around the
// part of it where the texture can change a pixel (its alpha above 0, and
// when added its colour not black) when that leaves the same pixels: the
// fill is the cost of a fade.
void drawVisiblePart(const AlphaFootprint& footprint, float s, float t) {
    if (!footprint.trimmableNow()) {
        drawQuad(s, t);
        return;
    }
    WindowProjector projector;
    projector.load();
    const PixelBox reach = projector.reach();
    // Window box of the quad's points at texture coordinates [u0, u1] x [v0, v1].
    const auto boxOf = [&](double u0, double u1, double v0, double v1, double margin, PixelBox* box) {
        double x[4], y[4];
        int k = 0;
        for (double u : {u0, u1}) {
            for (double v : {v0, v1}) {
                const double p[3] = {u / s * 640.0, (t - v) / t * 480.0, 0.0};
                if (!projector.toWindow(p, &x[k], &y[k])) return false;
                ++k;
            }
        }
        *box = intersect(reach, boxAround(x, y, 4, margin));
        return true;
    };
    constexpr double kMargin = 2.0;  // pixels around the visible part, for rounding
    PixelBox whole, seen = {reach.x0, reach.y0, reach.x0, reach.y0};
    // The part of the footprint inside the quad's texture window; none of it may be.
    AlphaFootprint::Range r = footprint.rangeUpTo(footprint.levels() - 1);
    if (footprint.colourTrimmableNow()) {
        // Added: a black texel adds nothing whatever its alpha.
        const AlphaFootprint::Range colour = footprint.colourRangeUpTo(footprint.levels() - 1);
        r.u0 = std::max(r.u0, colour.u0), r.u1 = std::min(r.u1, colour.u1);
        r.v0 = std::max(r.v0, colour.v0), r.v1 = std::min(r.v1, colour.v1);
    }
    const float u0 = std::max(0.0f, r.u0), u1 = std::min(s, r.u1), v0 = std::max(0.0f, r.v0), v1 = std::min(t, r.v1);
    if (!boxOf(0.0, s, 0.0, t, 0.0, &whole) || (u0 <= u1 && v0 <= v1 && !boxOf(u0, u1, v0, v1, kMargin, &seen))) {
        drawQuad(s, t);
        return;
    }
    if (intersect(whole, seen) == whole) {
        drawQuad(s, t);  // nothing to cut off
        return;
    }
    const ScissorScope scissor(seen);
    drawQuad(s, t);
}

}  // namespace

ImageFadeEffect::ImageFadeEffect(std::string image, float period, int flags, float alpha)
    : period(period), image(std::move(image)), mask("none"), alpha(alpha), flags(flags) {}

ImageFadeEffect::ImageFadeEffect(std::string image, std::string mask, float period, int flags, float alpha)
    : period(period), image(std::move(image)), mask(std::move(mask)), alpha(alpha), flags(flags) {}

// Every reference taken is handed back, so the texture goes with its last user.
ImageFadeEffect::~ImageFadeEffect() {
    if (texture != 0) g_textureManager.release(texture);
}

int ImageFadeEffect::init() {
    // Exact compare: "None" or "NONE" name a mask file.
    if (mask == "none")
        texture = g_textureManager.load(image, false, GL_RGBA);
    else
        texture = g_textureManager.loadWithOpacity(image, mask, false, GL_RGBA);
    // A mask is mostly clear, an added picture mostly black.
    if (mask != "none" || (flags != ImageFadeFlags::Simple && (flags & ImageFadeFlags::Additive))) {
        footprint.measure(texture);
    }
    return 1;
}

int ImageFadeEffect::render(float t) {
    if (flags == ImageFadeFlags::Simple) return renderSimple(t);

    GLbitfield clearMask = 0;
    if (flags & ImageFadeFlags::ClearColor) clearMask |= GL_COLOR_BUFFER_BIT;
    if (flags & ImageFadeFlags::ClearDepth) clearMask |= GL_DEPTH_BUFFER_BIT;
    if (flags & ImageFadeFlags::ClearStencil) clearMask |= GL_STENCIL_BUFFER_BIT;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(clearMask);

    screensteps::ortho640();

    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);

    GLenum destination = GL_ONE_MINUS_SRC_ALPHA;
    if (flags & ImageFadeFlags::Additive)
        destination = GL_ONE;
    else if (flags & ImageFadeFlags::ModulateDst)
        destination = GL_SRC_COLOR;  // the frame below multiplied by the picture
    glBlendFunc(GL_SRC_ALPHA, destination);

    // Double precision throughout, rounded once for the colour call.
    double a = alpha;
    if (flags & ImageFadeFlags::SineFade) a = std::sin(t * static_cast<double>(3.14f) / period) * alpha;
    if (flags & ImageFadeFlags::Pulse) a = (1.0 + 0.3 * std::sin(12.56 * t)) * a;
    glColor4f(1.0f, 1.0f, 1.0f, static_cast<float>(a));

    if (flags & ImageFadeFlags::FullTexture)
        drawVisiblePart(footprint, 1.0f, 1.0f);
    else
        drawVisiblePart(footprint, kWindowS, kWindowT);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    return 1;
}

int ImageFadeEffect::renderSimple(float) {
    screensteps::ortho640();

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, texture);

    if (alpha >= 1.0f) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    drawQuad(kWindowS, kWindowT);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    return 1;
}
