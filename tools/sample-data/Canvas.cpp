// Painting tools for the synthesised pictures: canvas, layers, tiling noise,
// and cairo/pango drawing into coverage layers.
#include "tools/sample-data/Canvas.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace sampledata {

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Hermite ease between two edges. For example, edges 0 and 1 with x = 0.25 give t = 0.25 and
// 0.0625 * 2.5 = 0.15625.
float smoothstep(float edge0, float edge1, float x) {
    float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// C++ % keeps the sign of x, hence the corrections. With a width of 64, x = -1 reads column 63 and
// x = 130 reads column 2.
float Layer::wrapped(int x, int y) const {
    x %= width;
    y %= height;
    if (x < 0) x += width;
    if (y < 0) y += height;
    return at(x, y);
}

// u and v run from 0 up to, but not including, 1 across the canvas.
void Canvas::fill(const std::function<Colour(float u, float v, int x, int y)>& f) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            at(x, y) = f(static_cast<float>(x) / width, static_cast<float>(y) / height, x, y);
        }
    }
}

// Blends each pixel toward the colour by coverage times opacity. The coverage layer is indexed
// like px, so it must have the canvas's size.
void Canvas::paint(const Layer& coverage, Colour colour, float opacity) {
    for (size_t i = 0; i < px.size(); ++i) px[i] = mix(px[i], colour, coverage.v[i] * opacity);
}

// Adds light without clamping; values above 1 are clamped only when toByte converts them.
void Canvas::add(const Layer& coverage, Colour colour) {
    for (size_t i = 0; i < px.size(); ++i) px[i] = px[i] + colour * coverage.v[i];
}

namespace {
// Clamps, scales and rounds: 0.5 becomes 127.5, which rounds to 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }
}  // namespace

testjpeg::Picture Canvas::picture() const {
    return testjpeg::colourPicture(width, height, [this](int x, int y) {
        // Pixels are stored row by row, y * width + x.
        const Colour& c = px[static_cast<size_t>(y) * width + x];
        return testjpeg::Rgb{toByte(c.r), toByte(c.g), toByte(c.b)};
    });
}

testjpeg::Picture greyPicture(const Layer& layer) {
    return testjpeg::colourPicture(layer.width, layer.height, [&layer](int x, int y) {
        uint8_t g = toByte(layer.at(x, y));
        // Coverage is written as equal red, green and blue, a grey image in a colour picture.
        return testjpeg::Rgb{g, g, g};
    });
}

// ---- Noise ----

namespace {

// Mixes the lattice coordinates and the seed into 32 bits; only the low 8 bits are used, to pick a
// gradient.
uint32_t hash3(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float gradientDot(int ix, int iy, int periodX, int periodY, uint32_t seed, float dx, float dy) {
    // Wraps the lattice point into the period, so the noise repeats every periodX by periodY
    // cells. With period 4, ix = -1 gives (-1 + 4) % 4 = 3.
    int wx = ((ix % periodX) + periodX) % periodX;
    int wy = ((iy % periodY) + periodY) % periodY;
    // 256 unit gradients round the circle, picked by the hash.
    struct Gradients {
        float x[256], y[256];
        Gradients() {
            for (int i = 0; i < 256; ++i) {
                x[i] = std::cos(i * (6.2831853f / 256.0f));
                y[i] = std::sin(i * (6.2831853f / 256.0f));
            }
        }
    };
    // The gradient table is built once, on the first call.
    static const Gradients gradients;
    uint32_t h = hash3(static_cast<uint32_t>(wx), static_cast<uint32_t>(wy), seed) & 255u;
    return gradients.x[h] * dx + gradients.y[h] * dy;
}

// 6t^5 - 15t^4 + 10t^3, whose first and second derivatives are zero at 0 and 1, so the
// interpolation has no creases at cell edges; fade(0.5) = 0.5.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

}  // namespace

// Gradient noise: each of the four corner gradients is dotted with the offset to its corner, and
// the dots are blended with faded weights. At a lattice point every offset term vanishes, so the
// result there is 0.
float periodicNoise(float x, float y, int periodX, int periodY, uint32_t seed) {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    float n00 = gradientDot(ix, iy, periodX, periodY, seed, fx, fy);
    float n10 = gradientDot(ix + 1, iy, periodX, periodY, seed, fx - 1, fy);
    float n01 = gradientDot(ix, iy + 1, periodX, periodY, seed, fx, fy - 1);
    float n11 = gradientDot(ix + 1, iy + 1, periodX, periodY, seed, fx - 1, fy - 1);
    float u = fade(fx), v = fade(fy);
    float a = n00 + (n10 - n00) * u, b = n01 + (n11 - n01) * u;
    return 1.4f * (a + (b - a) * v);
}

float tileFbm(float u, float v, int cellsX, int cellsY, int octaves, float gain, uint32_t seed) {
    float sum = 0, weight = 1, total = 0;
    for (int k = 0; k < octaves; ++k) {
        int px = cellsX << k, py = cellsY << k;
        // Each octave gets its own seed, 101 apart, so octaves do not repeat each other's pattern.
        sum += weight * periodicNoise(u * px, v * py, px, py, seed + 101u * k);
        total += weight;
        weight *= gain;
    }
    return sum / total * 1.5f;
}

// ---- Blur ----

namespace {

void boxPass(Layer& layer, int radius, bool wrap, bool horizontal) {
    const int n = horizontal ? layer.width : layer.height;
    const int lines = horizontal ? layer.height : layer.width;
    std::vector<float> line(n), out(n);
    for (int l = 0; l < lines; ++l) {
        // Each line is copied out first, so the values written back do not feed later sums.
        for (int i = 0; i < n; ++i) line[i] = horizontal ? layer.at(i, l) : layer.at(l, i);
        auto sample = [&](int i) {
            if (wrap) return line[((i % n) + n) % n];
            return line[std::min(n - 1, std::max(0, i))];
        };
        float sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += sample(i);
        for (int i = 0; i < n; ++i) {
            out[i] = sum / (2 * radius + 1);
            // Slides the window: the sample entering at i + radius + 1 is added, and the one
            // leaving at i - radius is removed.
            sum += sample(i + radius + 1) - sample(i - radius);
        }
        for (int i = 0; i < n; ++i) (horizontal ? layer.at(i, l) : layer.at(l, i)) = out[i];
    }
}

}  // namespace

// Three box passes per axis approach a Gaussian blur. A radius of 0 or less leaves the layer
// unchanged.
void blur(Layer& layer, int radius, bool wrap) {
    if (radius <= 0) return;
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(layer, radius, wrap, true);
        boxPass(layer, radius, wrap, false);
    }
}

// ---- Cairo and pango ----

Layer drawCoverage(int width, int height, const std::function<void(cairo_t*)>& draw) {
    Layer layer(width, height);
    // An A8 surface stores one alpha byte per pixel. If the surface cannot be made, the newly
    // built layer is returned as it is.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return layer;
    }
    cairo_t* cr = cairo_create(surface);
    // The source is opaque, so the alpha that the drawing leaves is exactly its coverage.
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    draw(cr);
    cairo_destroy(cr);
    // Flushes cairo's pending drawing before the bytes are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // Rows are read by stride, which can be wider than width.
        for (int x = 0; x < width; ++x) layer.at(x, y) = data[static_cast<size_t>(y) * stride + x] / 255.0f;
    }
    cairo_surface_destroy(surface);
    return layer;
}

namespace {

struct LayoutDeleter {
    // Releases the layout through GObject reference counting.
    void operator()(PangoLayout* p) const { g_object_unref(p); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// A layout of one line in the line's font, with grey anti-aliasing and no
// hinting, so the letters come out the same at every size.
LayoutPtr makeLayout(cairo_t* cr, const TextLine& line) {
    LayoutPtr layout(pango_cairo_create_layout(cr));
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout.get()), options);
    cairo_font_options_destroy(options);
    // Tells the layout that its context changed, so the font options just set are applied.
    pango_layout_context_changed(layout.get());

    PangoFontDescription* font = pango_font_description_from_string(line.mono ? "DejaVu Sans Mono" : "DejaVu Sans");
    pango_font_description_set_weight(font, line.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // The size is in pixels, converted to Pango units.
    pango_font_description_set_absolute_size(font, line.size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    if (line.spacing != 0) {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes,
                               pango_attr_letter_spacing_new(static_cast<int>(line.spacing * PANGO_SCALE)));
        pango_layout_set_attributes(layout.get(), attributes);
        pango_attr_list_unref(attributes);
    }
    // A length of -1 means the text runs to its terminating NUL.
    pango_layout_set_text(layout.get(), line.text.c_str(), -1);
    return layout;
}

}  // namespace

void drawText(cairo_t* cr, const std::vector<TextLine>& lines) {
    for (const TextLine& line : lines) {
        LayoutPtr layout = makeLayout(cr, line);
        PangoRectangle ink, logical;
        pango_layout_get_extents(layout.get(), &ink, &logical);
        double width = static_cast<double>(logical.width) / PANGO_SCALE;
        // align is the fraction of the logical width placed left of x: 0 left, 0.5 centred, 1
        // right. For example, x = 160, align 0.5 and width 100 start the line at 110; y is the
        // layout's top.
        cairo_move_to(cr, line.x - line.align * width, line.y);
        pango_cairo_show_layout(cr, layout.get());
    }
}

Layer textCoverage(int width, int height, const std::vector<TextLine>& lines, double xScale) {
    if (xScale == 1.0) return drawCoverage(width, height, [&](cairo_t* cr) { drawText(cr, lines); });
    // Set the text at its own aspect on a wider (or narrower) layer, then
    // resample it across into the picture's width.
    const int wide = static_cast<int>(std::ceil(width / xScale));
    std::vector<TextLine> moved = lines;
    for (TextLine& line : moved) line.x /= xScale;
    Layer big = drawCoverage(wide, height, [&](cairo_t* cr) { drawText(cr, moved); });
    Layer out(width, height);
    const double step = 1.0 / xScale;  // wide pixels per picture pixel
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The picture pixel x covers [a, b) on the wide layer, and each wide pixel counts by
            // its overlap. With step 2, x = 3 averages wide pixels 6 and 7. With step 0.5, x = 3
            // covers half of pixel 1 and takes its value.
            double a = x * step, b = a + step, sum = 0;
            // The loop stops at the wide layer's last column, since ceil can leave b past it.
            for (int i = static_cast<int>(a); i < b && i < wide; ++i) {
                double overlap = std::min(b, i + 1.0) - std::max(a, static_cast<double>(i));
                if (overlap > 0) sum += overlap * big.at(i, y);
            }
            out.at(x, y) = static_cast<float>(sum / step);
        }
    }
    return out;
}

}  // namespace sampledata
