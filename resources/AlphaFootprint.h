// Where a texture's alpha is 0, and the window boxes that follow from it: a
// fragment of alpha 0 that blends with (source alpha, 1 - source alpha) or
// (source alpha, 1) changes nothing, so a draw with such a texture need only
// be filled within the box around the parts of it where the texture shows.
// On a software renderer the fill is most of what large blended quads cost.
#pragma once

#include "core/GlApi.h"

// Where a 2D texture can give a fragment an alpha other than 0: for each mip
// level, the range of texture coordinates whose filtered sample (nearest or
// linear, repeat or clamp to edge) reads a texel with non-zero alpha. Measured
// once from the texture's own levels, when the texture has been loaded.
class AlphaFootprint {
public:
    static constexpr int kMaxLevels = 16;
    struct Range {
        float u0 = 0.0f, u1 = 1.0f, v0 = 0.0f, v1 = 1.0f;  // empty when u0 > u1
    };

    // Reads back every level of texture (bound for the read, the binding
    // restored). A texture that is not 2D, has no levels or cannot be read
    // leaves the footprint unmeasured, and nothing is trimmed with it.
    void measure(GLuint texture);

    bool measured() const { return levels_ > 0; }
    GLuint texture() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int levels() const { return levels_; }
    // The union of the ranges of levels 0 to last (clamped to the levels measured).
    Range rangeUpTo(int last) const;
    // The same for the colour: where a filtered sample can read a texel whose
    // red, green or blue is not 0.
    Range colourRangeUpTo(int last) const;
    // Whether, in the current GL state, a fragment drawn with this texture
    // bound on unit 0 leaves colour, depth and stencil as they were wherever
    // the texel alpha is 0: blending with (source alpha, 1 - source alpha) or
    // (source alpha, 1), no depth or stencil writes, the fragment alpha the
    // colour's times the texel's (no other unit, no texgen, identity texture
    // matrix) and the levels sampled chosen by the size on screen alone.
    bool trimmableNow() const;
    // Whether, where trimmableNow holds and the blending adds the source
    // (destination factor 1), a fragment of this texture whose texel colour is
    // black changes nothing either: the colour the texel's times the vertex
    // colour (modulate) or the texel's (replace), and no alpha written.
    bool colourTrimmableNow() const;

private:
    GLuint texture_ = 0;
    int width_ = 0, height_ = 0, levels_ = 0;
    Range ranges_[kMaxLevels];
    Range colourRanges_[kMaxLevels];
};

// Window-space box of whole pixels, [x0, x1) x [y0, y1).
struct PixelBox {
    long x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool operator==(const PixelBox& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

PixelBox intersect(const PixelBox& a, const PixelBox& b);
// The smallest box holding both (an empty box adds nothing).
PixelBox unite(const PixelBox& a, const PixelBox& b);
// The whole pixels within margin of the window points (x[i], y[i]), i < count.
PixelBox boxAround(const double* x, const double* y, int count, double margin);

// Object coordinates to window coordinates through the current matrices and viewport.
struct WindowProjector {
    double m[16];  // projection * modelview, column-major
    float mv[16];  // the modelview alone
    double viewport[4];

    void load();
    // False when the point is not clearly in front of the eye, or lands so
    // far out that its window position means nothing.
    bool toWindow(const double p[3], double* x, double* y) const;
    // The viewport, cut to the scissor box when the scissor test is on.
    PixelBox reach() const;
};

// The scissor test on and the box set for the life of the object; the test and
// the box as they were afterwards.
class ScissorScope {
public:
    explicit ScissorScope(const PixelBox& box);
    ~ScissorScope();
    ScissorScope(const ScissorScope&) = delete;
    ScissorScope& operator=(const ScissorScope&) = delete;

private:
    bool wasOn_;
    GLint box_[4];
};
