// Painting tools for the pictures of the synthesised data set: a float colour
// canvas, grey coverage layers, noise that tiles with the picture, and text and
// shapes drawn anti-aliased with cairo and pango.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/writers/JpegWriter.h"

namespace sampledata {

struct Colour {
    float r, g, b;  // 0 to 1
};
inline Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Colour operator*(Colour a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Colour operator*(Colour a, Colour b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Colour mix(Colour a, Colour b, float t) { return a + (b + a * -1.0f) * t; }
// A colour from 0-255 components.
inline Colour rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

float clamp01(float v);
float smoothstep(float edge0, float edge1, float x);

// A grey layer, 0 to 1 a pixel, row 0 at the top.
struct Layer {
    int width = 0, height = 0;
    std::vector<float> v;
    Layer() = default;
    Layer(int w, int h, float fill = 0.0f) : width(w), height(h), v(static_cast<size_t>(w) * h, fill) {}
    float& at(int x, int y) { return v[static_cast<size_t>(y) * width + x]; }
    float at(int x, int y) const { return v[static_cast<size_t>(y) * width + x]; }
    // Wraps around the edges, so tiling pictures can sample across them.
    float wrapped(int x, int y) const;
};

// A colour picture, row 0 at the top.
struct Canvas {
    int width = 0, height = 0;
    std::vector<Colour> px;
    Canvas(int w, int h, Colour fill = {0, 0, 0}) : width(w), height(h), px(static_cast<size_t>(w) * h, fill) {}
    Colour& at(int x, int y) { return px[static_cast<size_t>(y) * width + x]; }
    // Sets every pixel from f(u, v) with u, v in [0, 1) at pixel corners.
    void fill(const std::function<Colour(float u, float v, int x, int y)>& f);
    // Lays `colour` over the canvas where `coverage` is, at `opacity`.
    void paint(const Layer& coverage, Colour colour, float opacity = 1.0f);
    // Adds `colour` times coverage (light).
    void add(const Layer& coverage, Colour colour);
    testjpeg::Picture picture() const;
};

// A grey picture of a layer (as three equal channels, since opacity maps must
// be colour JPEGs).
testjpeg::Picture greyPicture(const Layer& layer);

// Gradient noise in about [-1, 1] on a lattice that repeats every periodX by
// periodY cells; x and y are in cells.
float periodicNoise(float x, float y, int periodX, int periodY, uint32_t seed);
// Octaves of periodicNoise over the picture: u and v in [0, 1) cover the whole
// picture, which holds `cellsX` by `cellsY` lattice cells at the first octave,
// so the result tiles with the picture. Each octave doubles the cells and
// weighs `gain` times the one before. About [-1, 1].
float tileFbm(float u, float v, int cellsX, int cellsY, int octaves, float gain, uint32_t seed);

// Box blur, three passes (close to a Gaussian); wrap: the layer tiles.
void blur(Layer& layer, int radius, bool wrap = false);

// Draws with cairo on a transparent surface of the layer's size and returns the
// alpha that was painted (white paint is coverage 1).
Layer drawCoverage(int width, int height, const std::function<void(cairo_t*)>& draw);

// One line of text. x, y: the anchor in pixels (y the top of the line box);
// align 0 puts the anchor at the left of the text, 0.5 in its centre, 1 at
// its right. Sizes are pixel heights of the font's em.
struct TextLine {
    std::string text;
    double x = 0, y = 0;
    double size = 32;
    double align = 0.5;
    bool bold = true;
    bool mono = false;
    double spacing = 0;  // extra pixels between letters
};

// Draws the lines in DejaVu Sans (or Sans Mono) with cairo's grey
// anti-aliasing, in the source's colour.
void drawText(cairo_t* cr, const std::vector<TextLine>& lines);
// The coverage of the lines on a layer. xScale squeezes the letters (and the
// anchors' x) across, for pictures that the show stretches across (1: the
// picture is shown at its own aspect).
Layer textCoverage(int width, int height, const std::vector<TextLine>& lines, double xScale = 1.0);

}  // namespace sampledata
