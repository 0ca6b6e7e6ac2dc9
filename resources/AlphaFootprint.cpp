/*
 * Measures, for each mipmap level of a 2D texture, the box of texture coordinates whose samples
 * can read a texel with non-zero alpha, and separately with non-zero colour. measure reads each
 * level back once; rangeUpTo and colourRangeUpTo merge levels up to the coarsest one that may be
 * sampled. trimmableNow and colourTrimmableNow check the current GL state for whether fragments
 * outside those boxes would leave the framebuffer unchanged. WindowProjector maps points to window
 * pixels as PixelBox values, and ScissorScope applies such a box as the scissor, restoring the
 * previous scissor when it goes out of scope.
 */
#include "resources/AlphaFootprint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/ExtensionLoader.h"

namespace {

GLint glInteger(GLenum which) {
    GLint value = 0;
    glGetIntegerv(which, &value);
    return value;
}

bool anyTextureTargetEnabled() {
    return glIsEnabled(GL_TEXTURE_1D) || glIsEnabled(GL_TEXTURE_2D) || glIsEnabled(GL_TEXTURE_3D) ||
           glIsEnabled(GL_TEXTURE_CUBE_MAP);
}

}  // namespace

namespace {

// The range of one axis of a level: the coordinates whose sample reads a texel
// in [first, last] of size texels. Linear filtering reads the texels on either
// side of the sample point, so texel i is read from (i - 0.5) / size to
// (i + 1.5) / size (nearest reads less). A range that reaches an edge may be
// read from the other edge too (repeat) or all along it: the whole axis.
void axisRange(int first, int last, int size, float* lo, float* hi) {
    // Example: texels 2 to 5 of 16 give [1.5/16, 6.5/16] = [0.09375, 0.40625].
    if (first <= 0 || last >= size - 1) {
        *lo = 0.0f;
        *hi = 1.0f;
        return;
    }
    *lo = (static_cast<float>(first) - 0.5f) / static_cast<float>(size);
    *hi = (static_cast<float>(last) + 1.5f) / static_cast<float>(size);
}

}  // namespace

void AlphaFootprint::measure(GLuint texture) {
    // levels_ is cleared first and set only at the end, so an early return leaves no levels
    // measured.
    levels_ = 0;
    texture_ = texture;
    if (texture == 0 || texture == static_cast<GLuint>(-1) || !glIsTexture(texture)) return;
    GLint rowLength = 0, skipRows = 0, skipPixels = 0;
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    // Non-default pack row length or skips would shift the rows read back, so the texture is not
    // measured.
    if (rowLength != 0 || skipRows != 0 || skipPixels != 0) return;
    const GLint previous = glInteger(GL_TEXTURE_BINDING_2D);
    const GLint alignment = glInteger(GL_PACK_ALIGNMENT);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows come back tightly packed at w * 4 bytes, matching the row arithmetic below. The
    // caller's alignment and binding are restored afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> texels;
    int levels = 0;
    // Stops at the first level with no size or a side above 8192, after a 1 by 1 level, or at
    // kMaxLevels.
    for (int level = 0; level < kMaxLevels; ++level) {
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        if (w <= 0 || h <= 0 || w > 8192 || h > 8192) break;
        if (level == 0) {
            width_ = w;
            height_ = h;
        }
        texels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        // Boxes of the texels with alpha (a) and with colour (c) other than 0.
        int ax0 = w, ax1 = -1, ay0 = h, ay1 = -1, cx0 = w, cx1 = -1, cy0 = h, cy1 = -1;
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = texels.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
            for (int x = 0; x < w; ++x) {
                const uint8_t* t = row + static_cast<size_t>(x) * 4;
                if (t[3] != 0) {
                    ax0 = std::min(ax0, x), ax1 = std::max(ax1, x);
                    ay0 = std::min(ay0, y), ay1 = std::max(ay1, y);
                }
                // The colour box ignores alpha; a texel with RGB 0 and alpha 255 counts only in
                // the alpha box.
                if ((t[0] | t[1] | t[2]) != 0) {
                    cx0 = std::min(cx0, x), cx1 = std::max(cx1, x);
                    cy0 = std::min(cy0, y), cy1 = std::max(cy1, y);
                }
            }
        }
        // An empty level is stored as lo > hi (1 > 0). unionUpTo skips such ranges, and they stay
        // empty if every level is empty.
        const auto setRange = [&](Range& r, int x0, int x1, int y0, int y1) {
            if (x1 < 0) {
                r.u0 = r.v0 = 1.0f;  // nothing to see at this level
                r.u1 = r.v1 = 0.0f;
            } else {
                axisRange(x0, x1, w, &r.u0, &r.u1);
                axisRange(y0, y1, h, &r.v0, &r.v1);
            }
        };
        setRange(ranges_[level], ax0, ax1, ay0, ay1);
        setRange(colourRanges_[level], cx0, cx1, cy0, cy1);
        ++levels;
        if (w == 1 && h == 1) break;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    levels_ = levels;
}

namespace {

// The union of ranges[0 ... last].
AlphaFootprint::Range unionUpTo(const AlphaFootprint::Range* ranges, int last) {
    AlphaFootprint::Range all;
    all.u0 = all.v0 = 1.0f;
    all.u1 = all.v1 = 0.0f;
    for (int level = 0; level <= last; ++level) {
        const AlphaFootprint::Range& r = ranges[level];
        if (r.u0 > r.u1) continue;
        if (all.u0 > all.u1) {
            all = r;
            continue;
        }
        all.u0 = std::min(all.u0, r.u0);
        all.u1 = std::max(all.u1, r.u1);
        all.v0 = std::min(all.v0, r.v0);
        all.v1 = std::max(all.v1, r.v1);
    }
    return all;
}

}  // namespace

AlphaFootprint::Range AlphaFootprint::rangeUpTo(int last) const {
    // last is clamped to the measured levels; with none measured it becomes -1 and the range is
    // empty.
    return unionUpTo(ranges_, std::min(last, levels_ - 1));
}

AlphaFootprint::Range AlphaFootprint::colourRangeUpTo(int last) const {
    return unionUpTo(colourRanges_, std::min(last, levels_ - 1));
}

// True only when a fragment whose texel alpha is 0 changes nothing. That requires rendering in
// GL_RENDER mode, not compiling a display list, and using the same texture, at the same level 0
// size, that was measured.
bool AlphaFootprint::trimmableNow() const {
    if (!measured()) return false;
    if (glInteger(GL_RENDER_MODE) != GL_RENDER || glInteger(GL_LIST_INDEX) != 0) return false;
    // A fragment of alpha 0 must leave colour, depth and stencil as they were.
    if (!glIsEnabled(GL_BLEND) || glIsEnabled(GL_COLOR_LOGIC_OP) || glIsEnabled(GL_STENCIL_TEST)) return false;
    const GLint dst = glInteger(GL_BLEND_DST_RGB);
    // With source alpha 0, either destination factor gives 0 * src + 1 * dst, so colour and alpha
    // stay as they were.
    if (glInteger(GL_BLEND_SRC_RGB) != GL_SRC_ALPHA || glInteger(GL_BLEND_SRC_ALPHA) != GL_SRC_ALPHA ||
        (dst != GL_ONE_MINUS_SRC_ALPHA && dst != GL_ONE) || glInteger(GL_BLEND_DST_ALPHA) != dst ||
        glInteger(GL_BLEND_EQUATION_RGB) != GL_FUNC_ADD || glInteger(GL_BLEND_EQUATION_ALPHA) != GL_FUNC_ADD) {
        return false;
    }
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    if (depthWrites) return false;
    // The fragment alpha is the colour's times the texel's, from the measured
    // texture on unit 0 with its coordinates as given, and no other unit.
    if (glActiveTextureARB != nullptr) {
        if (glInteger(GL_ACTIVE_TEXTURE_ARB) != GL_TEXTURE0_ARB) return false;
        const GLint units = glInteger(GL_MAX_TEXTURE_UNITS_ARB);
        bool otherUnitUsed = false;
        for (GLint unit = 1; unit < units && !otherUnitUsed; ++unit) {
            glActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + unit));
            otherUnitUsed = anyTextureTargetEnabled();
        }
        glActiveTextureARB(GL_TEXTURE0_ARB);
        if (otherUnitUsed) return false;
    }
    if (!glIsEnabled(GL_TEXTURE_2D) || glIsEnabled(GL_TEXTURE_3D) || glIsEnabled(GL_TEXTURE_CUBE_MAP) ||
        glIsEnabled(GL_TEXTURE_GEN_S) || glIsEnabled(GL_TEXTURE_GEN_T) || glIsEnabled(GL_TEXTURE_GEN_R) ||
        glIsEnabled(GL_TEXTURE_GEN_Q)) {
        return false;
    }
    if (static_cast<GLuint>(glInteger(GL_TEXTURE_BINDING_2D)) != texture_) return false;
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    // In these four modes the fragment alpha is the texel alpha times the colour's, or the texel
    // alpha alone for REPLACE, so a 0 texel gives 0. DECAL is excluded.
    if (mode != GL_MODULATE && mode != GL_REPLACE && mode != GL_BLEND && mode != GL_ADD) return false;
    float textureMatrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, textureMatrix);
    for (int i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 are the diagonal of the column-major 4 by 4 matrix, so only the
        // identity passes.
        if (textureMatrix[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) return false;
    }
    // The levels sampled are the ones measured, chosen by the size on screen alone.
    GLint wrapS = 0, wrapT = 0, baseLevel = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &baseLevel);
    const auto edgeWrap = [](GLint wrap) {
        return wrap == GL_REPEAT || wrap == GL_CLAMP_TO_EDGE || wrap == GL_MIRRORED_REPEAT;
    };
    // These wrap modes never mix in a border colour, and a base level of 0 makes the sampled level
    // numbers match the measured indices.
    if (!edgeWrap(wrapS) || !edgeWrap(wrapT) || baseLevel != 0) return false;
    GLfloat minLod = 0.0f, textureBias = 1.0f, unitBias = 1.0f;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD, &minLod);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, &textureBias);
    glGetTexEnvfv(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, &unitBias);
    if (minLod > 0.0f || textureBias != 0.0f || unitBias != 0.0f) return false;
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    // A size that differs from the measured one means the texture has been given new images since
    // it was measured.
    return width == width_ && height == height_;
}

// Checks only the conditions extra to trimmableNow for zero colour under additive blending.
// MODULATE and REPLACE turn a zero texel colour into a zero fragment colour, and the alpha added
// to the destination must be either absent or masked.
bool AlphaFootprint::colourTrimmableNow() const {
    if (glInteger(GL_BLEND_DST_RGB) != GL_ONE) return false;
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    if (mode != GL_MODULATE && mode != GL_REPLACE) return false;
    GLboolean writes[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, writes);
    return glInteger(GL_ALPHA_BITS) == 0 || !writes[3];
}

PixelBox intersect(const PixelBox& a, const PixelBox& b) {
    // No clamping is done, so boxes that do not overlap give an inverted box.
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

PixelBox unite(const PixelBox& a, const PixelBox& b) {
    // Empty boxes drop out, so uniting with an empty box returns the other box unchanged.
    if (a.empty()) return b;
    if (b.empty()) return a;
    return PixelBox{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

PixelBox boxAround(const double* x, const double* y, int count, double margin) {
    double lx = 1e300, ly = 1e300, hx = -1e300, hy = -1e300;
    for (int i = 0; i < count; ++i) {
        lx = std::min(lx, x[i]);
        ly = std::min(ly, y[i]);
        hx = std::max(hx, x[i]);
        hy = std::max(hy, y[i]);
    }
    // Example: x values 10.2 and 20.7 with a margin of 1 give x0 = floor(9.2) = 9 and x1 =
    // ceil(21.7) = 22.
    return {static_cast<long>(std::floor(lx - margin)), static_cast<long>(std::floor(ly - margin)),
            static_cast<long>(std::ceil(hx + margin)), static_cast<long>(std::ceil(hy + margin))};
}

void WindowProjector::load() {
    float pr[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    glGetFloatv(GL_PROJECTION_MATRIX, pr);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            // Forms m = projection × modelview in double precision, both matrices column-major as
            // GL returns them.
            for (int k = 0; k < 4; ++k) sum += static_cast<double>(pr[k * 4 + r]) * mv[c * 4 + k];
            m[c * 4 + r] = sum;
        }
    }
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    for (int i = 0; i < 4; ++i) viewport[i] = v[i];
}

bool WindowProjector::toWindow(const double p[3], double* x, double* y) const {
    const double cx = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const double cy = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    const double cw = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    // Points with clip w at or below 1e-6, on or behind the eye plane, are rejected, as are
    // results beyond 1e7 pixels.
    if (!(cw > 1e-6)) return false;
    *x = viewport[0] + (cx / cw + 1.0) * 0.5 * viewport[2];
    *y = viewport[1] + (cy / cw + 1.0) * 0.5 * viewport[3];
    return std::fabs(*x) < 1e7 && std::fabs(*y) < 1e7;
}

PixelBox WindowProjector::reach() const {
    // The viewport box, cut down to the scissor box when scissoring is on.
    PixelBox box = {static_cast<long>(viewport[0]), static_cast<long>(viewport[1]),
                    static_cast<long>(viewport[0] + viewport[2]), static_cast<long>(viewport[1] + viewport[3])};
    if (glIsEnabled(GL_SCISSOR_TEST)) {
        GLint s[4];
        glGetIntegerv(GL_SCISSOR_BOX, s);
        box = intersect(box, {s[0], s[1], static_cast<long>(s[0]) + s[2], static_cast<long>(s[1]) + s[3]});
    }
    return box;
}

// Saves the scissor box and enable state, then scissors to box. Inverted sides give a size of 0.
ScissorScope::ScissorScope(const PixelBox& box) : wasOn_(glIsEnabled(GL_SCISSOR_TEST)) {
    glGetIntegerv(GL_SCISSOR_BOX, box_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(box.x0), static_cast<GLint>(box.y0),
              static_cast<GLsizei>(std::max(0L, box.x1 - box.x0)), static_cast<GLsizei>(std::max(0L, box.y1 - box.y0)));
}

ScissorScope::~ScissorScope() {
    // Restores the enable state saved at construction and then the saved box.
    if (!wasOn_) glDisable(GL_SCISSOR_TEST);
    glScissor(box_[0], box_[1], box_[2], box_[3]);
}
