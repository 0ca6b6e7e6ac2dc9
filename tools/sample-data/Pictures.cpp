// The pictures of the synthesised data set: titles and texts set in DejaVu
// with their opacity masks, the loading screen, overlays that add a little
// light, particle puffs and bubbles, and material textures that tile.
//
// How the show stretches each picture decides its shape: full-screen pictures
// are 2:1 like the letter-box band; pictures the show draws at another aspect
// (the end scroller, the loading dots) have their letters and shapes squeezed
// across by the inverse amount, so they look right on screen.
#include "tools/sample-data/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/sample-data/Canvas.h"
#include "tools/sample-data/Common.h"
#include "tools/writers/JpegWriter.h"

namespace sampledata {
namespace {

namespace fs = std::filesystem;

// Text colours: a warm white that turns a little amber towards the bottom.
const Colour kTextTop = rgb(255, 248, 232);
const Colour kTextBottom = rgb(255, 214, 150);
const Colour kAmber = rgb(255, 176, 48);
const Colour kNight = rgb(10, 12, 22);  // the loading screen's background

// A well-mixed number in [0, 1) for an integer (the finaliser of a common hash).
float hashUnit(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

// ---- Text pictures ----

struct TextPicture {
    Canvas colour;
    Layer mask;
};

// Letters over a soft drop shadow. The mask is the letters' coverage over the
// shadow's; the colour is the letters' own colour, divided back out of the
// blend at the soft edges so the show's alpha blend draws them as painted.
TextPicture textPicture(int w, int h, const std::vector<TextLine>& lines) {
    Layer letters = textCoverage(w, h, lines);
    Layer shadow(w, h);
    const int dx = 3, dy = 4;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int sx = x - dx, sy = y - dy;
            shadow.at(x, y) = (sx >= 0 && sy >= 0) ? letters.at(sx, sy) : 0.0f;
        }
    }
    blur(shadow, 3);
    TextPicture out{Canvas(w, h), Layer(w, h)};
    for (int y = 0; y < h; ++y) {
        Colour text = mix(kTextTop, kTextBottom, static_cast<float>(y) / h);
        for (int x = 0; x < w; ++x) {
            float c = letters.at(x, y);
            float alpha = c + 0.6f * clamp01(shadow.at(x, y) * 1.5f) * (1.0f - c);
            out.mask.at(x, y) = alpha;
            out.colour.at(x, y) = alpha > 0.004f ? text * (c / alpha) : text;
        }
    }
    return out;
}

// A headline and a line below it, anchored at (x, y) with the given alignment.
std::vector<TextLine> headline(const std::string& big, const std::string& small, double x, double y, double align,
                               double bigSize = 92, double smallSize = 40) {
    return {{big, x, y, bigSize, align, true, false, 2},
            {small, x + (align == 0 ? 6 : 0), y + bigSize * 1.2, smallSize, align, false, false, 1}};
}

// ---- Emblem: a hexagon with stripes and two wings, the show's mark ----

void emblemPath(cairo_t* cr, double cx, double cy, double r, double xScale) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, xScale, 1.0);
    auto hexagon = [cr](double radius) {
        for (int k = 0; k < 6; ++k) {
            double a = kPi / 6 + k * kPi / 3;
            if (k == 0) cairo_move_to(cr, radius * std::cos(a), radius * std::sin(a));
            else cairo_line_to(cr, radius * std::cos(a), radius * std::sin(a));
        }
        cairo_close_path(cr);
    };
    // Outer ring.
    hexagon(r);
    hexagon(r * 0.86);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    // Three stripes inside the inner hexagon.
    cairo_save(cr);
    hexagon(r * 0.74);
    cairo_clip(cr);
    for (int s = 0; s < 3; ++s) {
        double y0 = -r * 0.5 + s * r * 0.38;
        cairo_rectangle(cr, -r, y0, 2 * r, r * 0.2);
    }
    cairo_fill(cr);
    cairo_restore(cr);
    // Wings: two ellipses outside the upper corners.
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_translate(cr, side * r * 1.05, -r * 0.55);
        cairo_rotate(cr, side * 0.5);
        cairo_scale(cr, r * 0.55, r * 0.22);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_set_line_width(cr, r * 0.05);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

Layer emblem(int w, int h, double cx, double cy, double r, double xScale = 1.0) {
    return drawCoverage(w, h, [&](cairo_t* cr) { emblemPath(cr, cx, cy, r, xScale); });
}

// A soft glow behind a layer: the layer blurred wide.
Layer glowOf(const Layer& layer, int radius) {
    Layer g = layer;
    blur(g, radius);
    return g;
}

// ---- Full-screen pictures ----

// The title: a dawn sky over dark hills, the name and a line under it.
Canvas frontPicture() {
    const int w = 1024, h = 512;
    Canvas c(w, h);
    c.fill([](float u, float v, int, int) {
        Colour sky = mix(rgb(8, 10, 30), rgb(70, 40, 70), smoothstep(0.0f, 0.75f, v));
        sky = mix(sky, rgb(230, 120, 60), smoothstep(0.55f, 0.8f, v) * 0.8f);
        float hill = 0.74f + 0.06f * tileFbm(u, 0.3f, 3, 1, 4, 0.5f, 11);
        if (v > hill) sky = mix(rgb(14, 10, 16), rgb(6, 5, 8), smoothstep(hill, 1.0f, v));
        else sky = sky + rgb(255, 170, 90) * (0.25f * std::exp(-(hill - v) * 18.0f));
        return sky;
    });
    Layer title = textCoverage(w, h, {{"ONE SMALL DAY", 512, 130, 100, 0.5, true, false, 6}});
    c.add(glowOf(title, 10), rgb(255, 150, 60) * 0.5f);
    c.paint(title, kTextTop);
    Layer sub = textCoverage(w, h, {{"a real-time film in nine scenes", 512, 270, 36, 0.5, false, false, 3}});
    c.paint(sub, rgb(240, 220, 200), 0.9f);
    return c;
}

// Added over the title and the train: light words on black.
Canvas presentationPicture() {
    const int w = 1024, h = 512;
    Canvas c(w, h);
    Layer words = textCoverage(w, h,
                               {{"everything you see and hear", 512, 350, 38, 0.5, false, false, 2},
                                {"is computed while it plays", 512, 400, 38, 0.5, false, false, 2}});
    c.add(glowOf(words, 6), rgb(120, 140, 255) * 0.4f);
    c.add(words, rgb(230, 230, 240));
    return c;
}

// The logo card between the first scenes: the emblem and the name.
Canvas loggaqPicture() {
    const int w = 1024, h = 512;
    Canvas c(w, h);
    c.fill([](float u, float v, int, int) {
        float du = u - 0.5f, dv = (v - 0.5f) * 0.5f;
        return mix(rgb(40, 32, 24), rgb(6, 5, 4), clamp01(std::sqrt(du * du + dv * dv) * 2.2f));
    });
    Layer mark = emblem(w, h, 300, 256, 120);
    c.add(glowOf(mark, 12), kAmber * 0.45f);
    c.paint(mark, kAmber);
    Layer name = textCoverage(w, h,
                              {{"ONE", 470, 130, 96, 0, true, false, 8},
                               {"SMALL", 470, 215, 96, 0, true, false, 8},
                               {"DAY", 470, 300, 96, 0, true, false, 8}});
    c.paint(name, kTextTop);
    return c;
}

// Behind the end scroller (which covers the left half): a dark room with the
// emblem and a thank-you on the right.
Canvas endScrollBackPicture() {
    const int w = 1024, h = 512;
    Canvas c(w, h);
    c.fill([](float u, float v, int, int) {
        float glow = std::exp(-((u - 0.75f) * (u - 0.75f) * 20.0f + (v - 0.45f) * (v - 0.45f) * 10.0f));
        return mix(rgb(12, 10, 16), rgb(60, 40, 30), glow);
    });
    Layer mark = emblem(w, h, 768, 190, 95);
    c.add(glowOf(mark, 10), kAmber * 0.35f);
    c.paint(mark, kAmber);
    Layer words = textCoverage(w, h,
                               {{"thank you", 768, 330, 60, 0.5, true, false, 3},
                                {"for watching", 768, 400, 40, 0.5, false, false, 2}});
    c.paint(words, kTextTop);
    return c;
}

// The end scroller: credits-style lines. The show draws it half the band wide
// and four thirds of it tall, so its texels come out 1.5 times as wide as
// tall: the letters are squeezed across by 1 / 1.5.
Canvas endScrollPicture() {
    const int w = 512, h = 1024;
    const double squeeze = 1.0 / 1.5;
    Canvas c(w, h, rgb(12, 12, 18));
    struct Entry {
        const char* text;
        bool heading;
    };
    const Entry entries[] = {
        {"ONE SMALL DAY", true},       {"", false},
        {"CODE", true},                {"written by hand", false},
        {"SCENES", true},              {"boxes, lights, cameras", false},
        {"MUSIC", true},               {"128 beats a minute", false},
        {"PICTURES", true},            {"noise and letters", false},
        {"THANKS", true},              {"to everyone watching", false},
        {"", false},                   {"no wasps were harmed", false},
        {"", false},                   {"THE END", true},
    };
    std::vector<TextLine> headings, lines;
    double y = 40;
    for (const Entry& e : entries) {
        if (e.heading) {
            headings.push_back({e.text, 256, y, 50, 0.5, true, false, 4});
            y += 60;
        } else {
            if (*e.text) lines.push_back({e.text, 256, y, 38, 0.5, false, false, 1});
            y += e.text[0] ? 70 : 30;
        }
    }
    c.paint(textCoverage(w, h, headings, squeeze), kAmber);
    c.paint(textCoverage(w, h, lines, squeeze), rgb(235, 235, 240));
    return c;
}

// The strip in the bottom right corner, added to the frame: a thin flare line
// with the name on it.
Canvas lensPicture() {
    const int w = 512, h = 32;
    Canvas c(w, h);
    c.fill([](float u, float v, int, int) {
        float line = std::exp(-(v - 0.5f) * (v - 0.5f) * 200.0f);
        float along = 0.2f + 0.8f * std::exp(-(u - 0.8f) * (u - 0.8f) * 8.0f);
        return rgb(90, 130, 255) * (0.5f * line * along);
    });
    Layer name = textCoverage(w, h, {{"one small day", 492, 5, 20, 1.0, true, false, 3}});
    c.add(name, rgb(150, 150, 160));
    return c;
}

// The loading screen: the emblem and the name on night blue, the left edge
// kept plain for the column of dots.
Canvas logoPicture() {
    const int w = 1024, h = 512;
    Canvas c(w, h);
    c.fill([](float u, float v, int, int) {
        float glow = std::exp(-((u - 0.5f) * (u - 0.5f) * 6.0f + (v - 0.42f) * (v - 0.42f) * 8.0f));
        glow *= smoothstep(0.04f, 0.15f, u);  // the dots' column stays the dots' own background
        return mix(kNight, rgb(36, 34, 60), glow);
    });
    Layer mark = emblem(w, h, 512, 200, 110);
    c.add(glowOf(mark, 12), kAmber * 0.4f);
    c.paint(mark, kAmber);
    Layer name = textCoverage(w, h, {{"ONE SMALL DAY", 512, 350, 60, 0.5, true, false, 10}});
    c.paint(name, kTextTop);
    Layer loading = textCoverage(w, h, {{"loading", 52, 478, 22, 0, false, false, 4}});
    c.paint(loading, rgb(150, 150, 170));
    return c;
}

// A progress dot. The show draws it 32 units square in a 1024 by 768 space on
// the 2:1 band, 1.5 times as wide as tall, so the dot is drawn as an ellipse
// 1.5 times as tall as wide in the picture, and looks round.
Canvas dotPicture(bool filled) {
    const int size = 32;
    Canvas c(size, size, kNight);
    Layer shape = drawCoverage(size, size, [filled](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, 16, 16);
        cairo_scale(cr, 1.0 / 1.5, 1.0);
        cairo_arc(cr, 0, 0, filled ? 11 : 10, 0, 2 * kPi);
        cairo_restore(cr);
        if (filled) {
            cairo_fill(cr);
        } else {
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
        }
    });
    if (filled) {
        c.add(glowOf(shape, 3), kAmber * 0.5f);
        c.paint(shape, kAmber);
    } else {
        c.paint(shape, rgb(90, 95, 120));
    }
    return c;
}

// ---- Overlays: added to the whole frame at various strengths, so they stay
// dark with a few soft lights ----

// Warm light leaking in from two corners.
Canvas overlayLightLeak() {
    Canvas c(512, 256);
    c.fill([](float u, float v, int, int) {
        float a = std::exp(-((u * u) * 5.0f + (v * v) * 3.0f));
        float b = std::exp(-(((1 - u) * (1 - u)) * 4.0f + ((1 - v) * (1 - v)) * 6.0f));
        float n = 0.5f + 0.5f * tileFbm(u, v, 4, 2, 3, 0.5f, 21);
        return rgb(255, 120, 40) * (0.65f * a * n) + rgb(255, 70, 90) * (0.5f * b * n);
    });
    return c;
}

// Dust and scratches of old film.
Canvas overlayDust() {
    const int w = 512, h = 256;
    Layer marks = drawCoverage(w, h, [](cairo_t* cr) {
        for (int i = 0; i < 7; ++i) {  // scratches, top to bottom
            double x = 40 + hashUnit(100 + i) * 430;
            cairo_set_line_width(cr, 1.5 + hashUnit(200 + i));
            cairo_set_source_rgba(cr, 1, 1, 1, 0.4 + 0.4 * hashUnit(300 + i));
            cairo_move_to(cr, x, 0);
            cairo_curve_to(cr, x + 6, 90, x - 5, 170, x + 3 * (hashUnit(400 + i) - 0.5), 256);
            cairo_stroke(cr);
        }
        for (int i = 0; i < 40; ++i) {  // specks
            cairo_set_source_rgba(cr, 1, 1, 1, 0.5 + 0.5 * hashUnit(500 + i));
            cairo_arc(cr, hashUnit(600 + i) * 512, hashUnit(700 + i) * 256, 1.2 + 2.0 * hashUnit(800 + i), 0, 2 * kPi);
            cairo_fill(cr);
        }
        for (int i = 0; i < 4; ++i) {  // hairs
            double x = hashUnit(900 + i) * 480, y = hashUnit(950 + i) * 230;
            cairo_set_line_width(cr, 1.2);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + 20, y - 15, x + 25, y + 25, x + 40, y + 10);
            cairo_stroke(cr);
        }
    });
    Canvas c(w, h);
    c.fill([](float u, float v, int, int) { return rgb(200, 190, 170) * (0.04f + 0.03f * tileFbm(u, v, 32, 16, 2, 0.5f, 31)); });
    c.add(marks, rgb(200, 195, 185) * 0.6f);
    return c;
}

// Cool drifting fog.
Canvas overlayFog() {
    Canvas c(512, 256);
    c.fill([](float u, float v, int, int) {
        float n = clamp01(0.5f + 0.6f * tileFbm(u, v, 4, 2, 5, 0.55f, 41));
        return rgb(90, 150, 255) * (0.36f * n * n);
    });
    return c;
}

// Faint rays from the centre.
Canvas overlayRays() {
    Canvas c(512, 256);
    c.fill([](float u, float v, int, int) {
        float du = (u - 0.5f) * 2.0f, dv = (v - 0.5f);
        float r = std::sqrt(du * du + dv * dv);
        float angle = std::atan2(dv, du) / (2 * kPi) + 0.5f;
        float rays = clamp01(0.5f + 0.8f * periodicNoise(angle * 48.0f, 0.5f, 48, 1, 51));
        float ring = std::exp(-(r - 0.42f) * (r - 0.42f) * 120.0f);
        float fall = std::exp(-r * 2.5f);
        return rgb(200, 110, 255) * (0.36f * rays * rays * fall + 0.14f * ring);
    });
    return c;
}

// ---- Particles ----

// A puff of smoke: soft irregular grey whose opacity fades to nothing well
// inside the square, with lumps from noise.
void smokePicture(Canvas& colour, Layer& opacity) {
    const int s = colour.width;
    for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
            float u = (x + 0.5f) / s - 0.5f, v = (y + 0.5f) / s - 0.5f;
            float r = std::sqrt(u * u + v * v);
            float angle = std::atan2(v, u) / (2 * kPi) + 0.5f;
            float edge = 0.30f + 0.07f * periodicNoise(angle * 6.0f, 0.3f, 6, 1, 61);
            float lumps = 0.55f + 0.45f * tileFbm((x + 0.5f) / s, (y + 0.5f) / s, 4, 4, 4, 0.55f, 62);
            float a = (1.0f - smoothstep(0.05f, edge, r)) * clamp01(lumps);
            a *= 1.0f - smoothstep(0.36f, 0.44f, r);  // nothing near the square's edges
            opacity.at(x, y) = clamp01(a * 1.2f);
            float shade = 0.78f + 0.18f * tileFbm((x + 0.5f) / s, (y + 0.5f) / s, 8, 8, 2, 0.5f, 63);
            colour.at(x, y) = rgb(228, 228, 232) * shade;
        }
    }
}

// An air bubble: a bright rim and a highlight around a mostly clear middle.
void bubblePicture(Canvas& colour, Layer& opacity) {
    const int s = colour.width;
    for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
            float u = (x + 0.5f) / s - 0.5f, v = (y + 0.5f) / s - 0.5f;
            float r = std::sqrt(u * u + v * v);
            float rim = std::exp(-(r - 0.40f) * (r - 0.40f) * 900.0f);
            float inner = 0.10f * (1.0f - smoothstep(0.30f, 0.40f, r));
            float hu = u + 0.16f, hv = v + 0.16f;
            float highlight = std::exp(-(hu * hu + hv * hv) * 500.0f);
            float su = u - 0.17f, sv = v - 0.19f;
            float second = 0.5f * std::exp(-(su * su + sv * sv) * 1500.0f);
            float a = std::max({rim, inner, highlight, second});
            a *= 1.0f - smoothstep(0.43f, 0.47f, r);
            opacity.at(x, y) = clamp01(a);
            colour.at(x, y) = mix(rgb(150, 200, 255), rgb(255, 255, 255), clamp01(highlight + second + rim * 0.5f));
        }
    }
}

// ---- Material textures: periodic in the picture's size ----

Canvas wallpaper() {  // cream stripes with a small repeated diamond
    Canvas c(256, 256);
    c.fill([](float u, float v, int x, int y) {
        float stripe = smoothstep(0.35f, 0.45f, std::fabs(std::fmod(u * 8.0f, 1.0f) - 0.5f));
        Colour base = mix(rgb(214, 200, 160), rgb(190, 176, 136), stripe);
        int cx = (x + 16) % 32 - 16, cy = (y + 16) % 64 - 32;
        float diamond = 1.0f - smoothstep(6.0f, 8.0f, std::fabs(cx) + std::fabs(cy) * 0.5f);
        base = mix(base, rgb(120, 130, 96), diamond * 0.7f);
        return base * (0.95f + 0.05f * tileFbm(u, v, 8, 8, 3, 0.5f, 71));
    });
    return c;
}

Canvas plaster() {
    Canvas c(256, 256);
    c.fill([](float u, float v, int, int) {
        float big = tileFbm(u, v, 3, 3, 3, 0.5f, 81), fine = tileFbm(u, v, 32, 32, 2, 0.5f, 82);
        return rgb(222, 214, 198) * (0.9f + 0.06f * big + 0.03f * fine);
    });
    return c;
}

Canvas tiles() {  // 4 by 4 glazed tiles with grout
    Canvas c(256, 256);
    c.fill([](float u, float v, int x, int y) {
        int tx = x / 64, ty = y / 64, lx = x % 64, ly = y % 64;
        float tone = hashUnit(static_cast<uint32_t>(tx * 7 + ty * 13 + 1000));
        Colour tile = mix(rgb(150, 196, 200), rgb(128, 176, 186), tone);
        float edge = std::min(std::min(lx, 63 - lx), std::min(ly, 63 - ly));
        float grout = 1.0f - smoothstep(1.5f, 3.0f, edge);
        float bevel = (lx < 6 || ly < 6) ? 0.06f : ((lx > 57 || ly > 57) ? -0.05f : 0.0f);
        Colour c1 = tile * (1.0f + bevel + 0.03f * tileFbm(u, v, 8, 8, 2, 0.5f, 91));
        return mix(c1, rgb(200, 198, 190), grout);
    });
    return c;
}

Colour woodColour(float u, float v, float ring, uint32_t seed) {
    float grain = tileFbm(u, v, 2, 16, 3, 0.5f, seed);
    float lines = 0.5f + 0.5f * std::sin(ring * 2 * kPi + grain * 6.0f);
    return mix(rgb(150, 98, 58), rgb(112, 70, 40), lines * lines);
}

Canvas floorBoards() {  // four boards per picture, joints staggered
    Canvas c(256, 256);
    c.fill([](float u, float v, int x, int y) {
        int board = y / 64, ly = y % 64;
        int joint = (board * 97 + 40) % 256;
        int dx = std::abs(((x - joint) % 256 + 256 + 128) % 256 - 128);
        float gap = std::max(1.0f - smoothstep(1.0f, 2.5f, std::min(ly, 63 - ly)), 1.0f - smoothstep(1.0f, 2.0f, dx));
        float tone = 0.9f + 0.2f * hashUnit(static_cast<uint32_t>(board + 2000));
        Colour wood = woodColour(u, v, v * 16.0f, 101) * tone;
        return mix(wood, rgb(40, 26, 16), gap);
    });
    return c;
}

Canvas wood() {  // plain grain, boards vertical
    Canvas c(256, 256);
    c.fill([](float u, float v, int, int) {
        float warp = tileFbm(u, v, 4, 2, 3, 0.5f, 111);
        float ring = u * 12.0f + warp * 1.5f;
        float grain = 0.5f + 0.5f * std::sin(ring * 2 * kPi);
        float fibre = tileFbm(u, v, 32, 2, 2, 0.5f, 112);
        return mix(rgb(178, 120, 70), rgb(128, 80, 44), grain * grain) * (0.95f + 0.05f * fibre);
    });
    return c;
}

Canvas brushedMetal() {
    const int s = 256;
    Layer streaks(s, s);
    for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
            streaks.at(x, y) = tileFbm((x + 0.5f) / s, (y + 0.5f) / s, 2, 96, 2, 0.5f, 121);
        }
    }
    Canvas c(s, s);
    c.fill([&streaks](float u, float v, int x, int y) {
        float sheen = 0.06f * std::sin(2 * kPi * (u + v));
        return rgb(168, 172, 180) * (0.88f + 0.08f * streaks.at(x, y) + sheen);
    });
    return c;
}

Canvas fabric() {  // a twill weave of 4-pixel threads
    Canvas c(256, 256);
    c.fill([](float u, float v, int x, int y) {
        int tx = x / 4, ty = y / 4;
        bool warpOnTop = ((tx + ty) % 4) < 2;
        float along = warpOnTop ? std::sin(kPi * ((y % 4) + 0.5f) / 4) : std::sin(kPi * ((x % 4) + 0.5f) / 4);
        Colour thread = warpOnTop ? rgb(60, 80, 128) : rgb(90, 106, 146);
        float slub = 0.06f * tileFbm(u, v, 16, 16, 2, 0.5f, 131);
        return thread * (0.75f + 0.25f * along + slub);
    });
    return c;
}

Canvas grass() {
    Canvas c(256, 256);
    c.fill([](float u, float v, int, int) {
        float patches = tileFbm(u, v, 4, 4, 3, 0.5f, 141);
        float blades = tileFbm(u, v, 64, 8, 2, 0.5f, 142);
        Colour g = mix(rgb(70, 110, 40), rgb(110, 140, 50), clamp01(0.5f + patches));
        return g * (0.85f + 0.2f * blades);
    });
    return c;
}

Canvas rock() {
    Canvas c(256, 256);
    c.fill([](float u, float v, int, int) {
        float n = tileFbm(u, v, 4, 4, 5, 0.55f, 151);
        // Cracks: thin valleys of a noise, broken up where a second noise is low.
        float crack = 1.0f - smoothstep(0.0f, 0.05f, std::fabs(tileFbm(u, v, 5, 5, 3, 0.6f, 152)));
        crack *= smoothstep(0.0f, 0.4f, tileFbm(u, v, 3, 3, 2, 0.5f, 153));
        float speckle = tileFbm(u, v, 48, 48, 1, 0.5f, 154);
        Colour stone = mix(rgb(118, 112, 102), rgb(164, 156, 140), clamp01(0.5f + 0.7f * n));
        return mix(stone * (0.95f + 0.05f * speckle), rgb(64, 60, 56), crack * 0.55f);
    });
    return c;
}

Canvas brick() {  // running bond, 4 bricks across, 8 courses
    Canvas c(256, 256);
    c.fill([](float u, float v, int x, int y) {
        int course = y / 32, ly = y % 32;
        int shifted = (x + (course % 2) * 32) % 256;
        int bx = shifted / 64, lx = shifted % 64;
        float edge = std::min(std::min(lx, 63 - lx), std::min(ly, 31 - ly));
        float mortar = 1.0f - smoothstep(1.5f, 3.0f, edge);
        float tone = hashUnit(static_cast<uint32_t>(course * 11 + bx * 5 + 3000));
        Colour b = mix(rgb(150, 64, 44), rgb(120, 52, 38), tone) * (0.92f + 0.08f * tileFbm(u, v, 16, 16, 3, 0.5f, 161));
        return mix(b, rgb(180, 172, 160), mortar);
    });
    return c;
}

Canvas ceiling() {  // 2 by 2 panels in a grid, fissured
    Canvas c(256, 256);
    c.fill([](float u, float v, int x, int y) {
        int lx = x % 128, ly = y % 128;
        float edge = std::min(std::min(lx, 127 - lx), std::min(ly, 127 - ly));
        float bar = 1.0f - smoothstep(2.0f, 3.5f, edge);
        float fissure = smoothstep(0.25f, 0.45f, tileFbm(u, v, 48, 48, 1, 0.5f, 171));
        Colour panel = rgb(226, 224, 216) * (1.0f - 0.12f * fissure);
        return mix(panel, rgb(190, 190, 188), bar);
    });
    return c;
}

Canvas concrete() {
    Canvas c(256, 256);
    c.fill([](float u, float v, int, int) {
        float n = tileFbm(u, v, 4, 4, 5, 0.5f, 181);
        float pores = smoothstep(0.45f, 0.6f, tileFbm(u, v, 40, 40, 1, 0.5f, 182));
        return rgb(150, 150, 146) * (0.92f + 0.08f * n - 0.15f * pores);
    });
    return c;
}

Canvas carpet() {  // dense loops with a faint diamond pattern
    Canvas c(256, 256);
    c.fill([](float u, float v, int x, int y) {
        float pile = tileFbm(u, v, 64, 64, 2, 0.5f, 191);
        int cx = x % 64 - 32, cy = y % 64 - 32;
        float diamond = smoothstep(20.0f, 24.0f, static_cast<float>(std::abs(cx) + std::abs(cy)));
        Colour base = mix(rgb(130, 36, 40), rgb(96, 28, 36), diamond);
        return base * (0.85f + 0.2f * pile);
    });
    return c;
}

// A sky for a dome. Domes wrap their texture both ways (several times around
// and from pole to pole), so the sky tiles both ways: no zenith-to-horizon
// gradient, but broad patches between the two colours and drifting clouds.
Canvas skyPicture(Colour deep, Colour pale, Colour cloud, float cover, uint32_t seed) {
    Canvas c(512, 256);
    c.fill([=](float u, float v, int, int) {
        Colour sky = mix(deep, pale, clamp01(0.35f + 0.45f * tileFbm(u, v, 2, 1, 3, 0.5f, seed + 7)));
        float n = tileFbm(u, v, 6, 3, 5, 0.55f, seed);
        float amount = smoothstep(0.5f - cover, 0.9f - cover, 0.5f + 0.5f * n);
        return mix(sky, cloud * (0.88f + 0.12f * n), amount);
    });
    return c;
}

Canvas nightSky() {
    const int w = 512, h = 256;
    Layer stars(w, h);
    for (int i = 0; i < 420; ++i) {
        float x = hashUnit(10000 + i) * w, y = hashUnit(20000 + i) * h;
        float bright = 0.3f + 0.7f * hashUnit(30000 + i) * hashUnit(40000 + i);
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
                float fx = px + 0.5f - x, fy = py + 0.5f - y;
                float& s = stars.at(((px % w) + w) % w, std::min(h - 1, std::max(0, py)));
                s = std::min(1.0f, s + bright * std::exp(-(fx * fx + fy * fy) * 1.2f));
            }
        }
    }
    Canvas c(w, h);
    c.fill([](float u, float v, int, int) {
        // A faint band of haze along a wave that wraps both ways.
        float d = v - 0.5f - 0.15f * std::sin(2 * kPi * u);
        d -= std::floor(d + 0.5f);
        float band = std::exp(-d * d * 30.0f);
        float haze = clamp01(0.5f + 0.5f * tileFbm(u, v, 8, 4, 4, 0.55f, 201));
        float depth = clamp01(0.5f + 0.5f * tileFbm(u, v, 2, 1, 2, 0.5f, 202));
        return mix(rgb(4, 6, 18), rgb(16, 22, 50), depth) + rgb(60, 60, 90) * (0.35f * band * haze);
    });
    c.add(stars, rgb(240, 240, 255));
    return c;
}

Canvas water() {  // blue with bright caustic lines
    Canvas c(256, 256);
    c.fill([](float u, float v, int, int) {
        float a = std::fabs(tileFbm(u, v, 4, 4, 3, 0.5f, 211));
        float b = std::fabs(tileFbm(u + 0.3f, v + 0.1f, 5, 5, 3, 0.5f, 212));
        float caustic = std::pow(1.0f - std::min(a, b), 8.0f);
        return mix(rgb(20, 70, 110), rgb(30, 100, 140), clamp01(v * 0.3f + 0.5f * a)) + rgb(140, 200, 230) * (0.5f * caustic);
    });
    return c;
}

Canvas screenPicture() {  // a terminal with a few lines
    const int s = 256;
    Canvas c(s, s);
    c.fill([](float u, float v, int, int) {
        float du = u - 0.5f, dv = v - 0.5f;
        return mix(rgb(14, 34, 40), rgb(4, 12, 16), clamp01((du * du + dv * dv) * 2.5f));
    });
    Layer lines = textCoverage(s, s,
                               {{"$ ./day --start", 14, 22, 17, 0, false, true, 0},
                                {"coffee .......... ok", 14, 50, 17, 0, false, true, 0},
                                {"mail ............ 14", 14, 78, 17, 0, false, true, 0},
                                {"meetings ......... 3", 14, 106, 17, 0, false, true, 0},
                                {"wasps ............ 1", 14, 134, 17, 0, false, true, 0},
                                {"  (not expected)", 14, 162, 17, 0, false, true, 0},
                                {"$ _", 14, 204, 17, 0, false, true, 0}});
    c.add(glowOf(lines, 3), rgb(60, 255, 150) * 0.3f);
    c.paint(lines, rgb(140, 255, 190));
    return c;
}

Canvas waspBody() {  // yellow and black bands across v, a little fuzz
    Canvas c(256, 256);
    c.fill([](float u, float v, int, int) {
        float fuzz = tileFbm(u, v, 32, 32, 2, 0.5f, 221);
        float band = std::fmod(v * 5.0f + 0.03f * fuzz, 1.0f);
        float yellow = smoothstep(0.05f, 0.12f, band) * (1.0f - smoothstep(0.52f, 0.59f, band));
        Colour col = mix(rgb(30, 24, 12), rgb(240, 186, 30), yellow);
        return col * (0.88f + 0.12f * fuzz);
    });
    return c;
}

// A wing: a veined, iridescent membrane in an oval, clear outside it.
void wingPicture(Canvas& colour, Layer& opacity) {
    const int s = colour.width;
    auto outline = [s](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, s * 0.5, s * 0.5);
        cairo_scale(cr, s * 0.46, s * 0.26);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
    };
    Layer shape = drawCoverage(s, s, [&](cairo_t* cr) { outline(cr); cairo_fill(cr); });
    Layer veins = drawCoverage(s, s, [&](cairo_t* cr) {
        outline(cr);
        cairo_clip(cr);
        cairo_set_line_width(cr, 2.5);
        const double root[2] = {s * 0.06, s * 0.5};
        for (int k = 0; k < 6; ++k) {  // veins fanning out from the root
            double a = -0.45 + k * 0.18;
            cairo_move_to(cr, root[0], root[1]);
            cairo_curve_to(cr, s * 0.35, s * 0.5 + std::sin(a) * s * 0.2, s * 0.6, s * 0.5 + std::sin(a) * s * 0.35,
                           s * 0.98, s * 0.5 + std::sin(a) * s * 0.5);
            cairo_stroke(cr);
        }
        cairo_set_line_width(cr, 1.8);
        for (int k = 0; k < 5; ++k) {  // cross veins
            double x = s * (0.3 + 0.13 * k);
            cairo_move_to(cr, x, s * 0.22);
            cairo_curve_to(cr, x + 8, s * 0.4, x - 8, s * 0.6, x + 4, s * 0.78);
            cairo_stroke(cr);
        }
        outline(cr);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    });
    for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
            float u = (x + 0.5f) / s, v = (y + 0.5f) / s;
            float n = 0.5f + 0.5f * tileFbm(u, v, 3, 3, 3, 0.5f, 231);
            Colour membrane = mix(mix(rgb(170, 200, 230), rgb(200, 170, 230), n), rgb(190, 230, 200), 0.5f * u);
            float vein = veins.at(x, y);
            colour.at(x, y) = mix(membrane, rgb(70, 50, 30), vein);
            opacity.at(x, y) = shape.at(x, y) * (0.35f + 0.55f * vein + 0.1f * n);
        }
    }
}

Canvas bumpPicture() {  // hammered metal: soft dimples as a height map
    Canvas c(256, 256);
    c.fill([](float u, float v, int, int) {
        float dimples = 1.0f - std::fabs(tileFbm(u, v, 8, 8, 2, 0.5f, 241));
        float fine = tileFbm(u, v, 32, 32, 1, 0.5f, 242);
        float h = clamp01(0.35f + 0.45f * dimples * dimples + 0.05f * fine);
        return Colour{h, h, h};
    });
    return c;
}

// A sphere map of a room: a window's light up on one side, a dim horizon,
// a dark floor, black outside the disc.
Canvas glossPicture(Colour tint, float windowX) {
    Canvas c(256, 256);
    c.fill([=](float u, float v, int, int) {
        float du = u - 0.5f, dv = v - 0.5f;
        float r = std::sqrt(du * du + dv * dv);
        if (r > 0.5f) return Colour{0, 0, 0};
        float sky = (1.0f - smoothstep(0.45f, 0.55f, v)) * 0.22f;
        float floorLight = smoothstep(0.5f, 0.6f, v) * 0.06f;
        float wx = u - windowX, wy = v - 0.3f;
        float window = std::exp(-(wx * wx * 60.0f + wy * wy * 30.0f));
        float rim = smoothstep(0.4f, 0.5f, r) * 0.12f;
        return tint * (sky + floorLight + rim) + rgb(255, 250, 240) * (0.85f * window);
    });
    return c;
}

// ---- The list ----

struct Output {
    std::string path;  // relative to the data folder
    testjpeg::Picture picture;
};

void addTextPicture(std::vector<Output>& out, const std::string& name, const std::vector<TextLine>& lines) {
    TextPicture t = textPicture(1024, 512, lines);
    out.push_back({"textures/" + name + ".jpg", t.colour.picture()});
    out.push_back({"textures/" + name + "mask.jpg", greyPicture(t.mask)});
}

void addMasked(std::vector<Output>& out, const std::string& name, const std::string& maskName, int size,
               const std::function<void(Canvas&, Layer&)>& paint) {
    Canvas colour(size, size);
    Layer opacity(size, size);
    paint(colour, opacity);
    out.push_back({"textures/" + name, colour.picture()});
    out.push_back({"textures/" + maskName, greyPicture(opacity)});
}

std::vector<Output> allPictures() {
    std::vector<Output> out;
    auto add = [&out](const std::string& path, const Canvas& c) { out.push_back({path, c.picture()}); };

    // Loading screen; the logo lives in "tex1", which its own init adds to the search.
    add("tex1/logo.jpg", logoPicture());
    add("textures/loaddot.jpg", dotPicture(false));
    add("textures/loaddot2.jpg", dotPicture(true));

    // Full-screen pictures of the script.
    add("textures/front.jpg", frontPicture());
    add("textures/presentation.jpg", presentationPicture());
    add("textures/loggaq.jpg", loggaqPicture());
    add("textures/endscrollback.jpg", endScrollBackPicture());
    add("textures/endscroll.jpg", endScrollPicture());
    add("textures/lens.jpg", lensPicture());
    add("textures/overlay1.jpg", overlayLightLeak());
    add("textures/overlay2.jpg", overlayDust());
    add("textures/overlay3.jpg", overlayFog());
    add("textures/overlay4.jpg", overlayRays());

    // Texts over the scenes, each with its opacity mask.
    addTextPicture(out, "deathmatch", headline("DEATHMATCH", "one person, one wasp, one day", 512, 70, 0.5, 110));
    addTextPicture(out, "text3", headline("Morning.", "the alarm wins again", 70, 300, 0));
    addTextPicture(out, "text2", headline("Coffee first.", "questions later", 954, 60, 1));
    addTextPicture(out, "text4", headline("Nine to five", "and something is buzzing", 70, 60, 0));
    addTextPicture(out, "text1", headline("Break time", "the wasp has other plans", 954, 300, 1));
    addTextPicture(out, "ctext1", headline("code", "written by hand, line by line", 70, 320, 0, 80, 36));
    addTextPicture(out, "ctext2", headline("scenes", "built from boxes and patience", 954, 320, 1, 80, 36));
    addTextPicture(out, "ctext3", headline("music", "synthesised from plain waves", 70, 320, 0, 80, 36));
    addTextPicture(out, "ctext4", headline("pictures", "drawn with noise and a font", 954, 320, 1, 80, 36));
    addTextPicture(out, "freedom", headline("FREEDOM", "the window was open all along", 512, 170, 0.5, 130));
    addTextPicture(out, "credits",
                   {{"made with", 512, 110, 44, 0.5, false, false, 2},
                    {"C++ and OpenGL", 512, 170, 84, 0.5, true, false, 2},
                    {"on a software renderer", 512, 280, 40, 0.5, false, false, 1},
                    {"and far too much coffee", 512, 330, 40, 0.5, false, false, 1}});

    // Particles.
    addMasked(out, "smoke.jpg", "smokeopacity.jpg", 128, smokePicture);
    addMasked(out, "airbubbles.jpg", "airbubblesopacity.jpg", 128, bubblePicture);

    // Materials of the scenes.
    add("textures/vagg01.jpg", wallpaper());
    add("textures/vagg02.jpg", plaster());
    add("textures/vagg03.jpg", tiles());
    add("textures/floor.jpg", floorBoards());
    add("textures/metal.jpg", brushedMetal());
    add("textures/screen.jpg", screenPicture());
    add("textures/waspbody.jpg", waspBody());
    addMasked(out, "wings.jpg", "wingsopacity.jpg", 256, wingPicture);
    add("textures/bump.jpg", bumpPicture());
    add("textures/facegloss.jpg", glossPicture(rgb(255, 210, 170), 0.32f));
    add("textures/bodeygloss.jpg", glossPicture(rgb(170, 200, 255), 0.68f));
    add("textures/highhusslutthimmel.jpg", skyPicture(rgb(70, 60, 130), rgb(240, 140, 90), rgb(255, 205, 175), 0.1f, 251));
    add("textures/waspflighthimmel.jpg", skyPicture(rgb(50, 100, 200), rgb(150, 190, 235), rgb(250, 250, 255), 0.05f, 252));
    add("textures/wood.jpg", wood());
    add("textures/fabric.jpg", fabric());
    add("textures/grass.jpg", grass());
    add("textures/rock.jpg", rock());
    add("textures/brick.jpg", brick());
    add("textures/ceiling.jpg", ceiling());
    add("textures/concrete.jpg", concrete());
    add("textures/carpet.jpg", carpet());
    add("textures/sky.jpg", skyPicture(rgb(45, 95, 195), rgb(130, 175, 230), rgb(255, 255, 255), 0.0f, 253));
    add("textures/nightsky.jpg", nightSky());
    add("textures/water.jpg", water());
    return out;
}

}  // namespace

bool writePictures(const std::string& root, std::string* error) {
    testjpeg::Options options;
    options.quality = 92;
    for (const Output& o : allPictures()) {
        if (!testjpeg::writeJpeg((fs::path(root) / o.path).string(), o.picture, options)) {
            *error = "cannot write " + o.path;
            return false;
        }
    }
    return true;
}

}  // namespace sampledata
