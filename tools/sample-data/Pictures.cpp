// The pictures of the synthetic data set. Pictures are gradients, shapes and
// text-like blocks, written as JPEGs with the fixture writer.
#include "tools/sample-data/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/JpegWriter.h"
#include "tools/sample-data/Common.h"

namespace sampledata {
namespace {

namespace fs = std::filesystem;
using testjpeg::Rgb;

uint8_t clampByte(float v) { return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, v))); }

Rgb mix(Rgb a, Rgb b, float t) {
    return {clampByte(a.r + (b.r - a.r) * t), clampByte(a.g + (b.g - a.g) * t), clampByte(a.b + (b.b - a.b) * t)};
}

Rgb hue(uint32_t seed) {
    return {static_cast<uint8_t>(60 + seed % 190), static_cast<uint8_t>(60 + (seed >> 8) % 190),
            static_cast<uint8_t>(60 + (seed >> 16) % 190)};
}

// ---- Pictures ----

enum class Art { Gradient, Rings, Checker, Text, Sky, Dot, Gloss, Smoke };

// True inside the text-like blocks of a picture: rows of word-sized bars on an
// 8-pixel grid, laid out from the seed. A picture and its mask share the seed.
// Tall pictures (a scroll) get proportionally more rows.
bool inText(int x, int y, int w, int h, uint32_t seed) {
    const int rows = 12 * std::max(1, h / w);
    int row = (y * rows) / h;
    int inRow = (y * rows) % h * 8 / h;     // eighths within the row
    if (row < 2 || row > rows - 3 || inRow < 2 || inRow > 5) return false;
    int cell = (x * 32) / w;                // 32 columns of cells
    if (cell < 3 || cell > 28) return false;
    uint32_t v = hashOf(std::to_string(seed) + ":" + std::to_string(row) + ":" + std::to_string(cell / 3));
    return v % 5 != 0 && (cell % 3 != 2 || v % 7 == 0);
}

testjpeg::Picture paint(Art art, int w, int h, uint32_t seed) {
    Rgb a = hue(seed), b = hue(seed * 2654435761u + 7);
    return testjpeg::colourPicture(w, h, [&](int x, int y) -> Rgb {
        float u = static_cast<float>(x) / static_cast<float>(w);
        float v = static_cast<float>(y) / static_cast<float>(h);
        float du = u - 0.5f, dv = v - 0.5f;
        float r = std::sqrt(du * du + dv * dv);
        switch (art) {
            case Art::Gradient: {
                Rgb base = mix(a, b, 0.5f * (u + v));
                bool stripe = ((x / 16 + y / 16) % 4) == 0;
                return stripe ? mix(base, {255, 255, 255}, 0.2f) : base;
            }
            case Art::Rings:
                return mix(a, b, 0.5f + 0.5f * std::cos(r * 40.0f));
            case Art::Checker:
                return ((x / 32 + y / 32) % 2) ? mix(a, {40, 40, 40}, 0.5f) : mix(b, {230, 230, 230}, 0.3f);
            case Art::Text: {
                Rgb back = mix({10, 10, 20}, a, 0.25f * v);
                return inText(x, y, w, h, seed) ? mix({255, 255, 255}, b, 0.3f) : back;
            }
            case Art::Sky: {
                Rgb top = {40, 70, 160}, horizon = {220, 200, 170};
                Rgb sky = mix(top, horizon, v);
                float cloud = std::sin(u * 12.0f + std::sin(v * 5.0f) * 2.0f) * std::sin(v * 9.0f);
                return cloud > 0.6f ? mix(sky, {255, 255, 255}, (cloud - 0.6f) * 2.0f) : sky;
            }
            case Art::Dot:
                return r < 0.4f ? mix({255, 255, 255}, a, r * 2.0f) : Rgb{0, 0, 0};
            case Art::Gloss: {
                float l = std::max(0.0f, 1.0f - r * 2.2f);
                return mix({20, 20, 30}, {255, 255, 240}, l * l);
            }
            case Art::Smoke: {
                float n = 0.5f + 0.25f * std::sin(u * 17.0f + v * 3.0f) * std::cos(v * 13.0f - u * 5.0f);
                return mix({90, 90, 90}, {230, 230, 230}, n);
            }
        }
        return a;
    });
}

// A grey mask as a colour picture: white where the picture shows.
testjpeg::Picture mask(Art art, int w, int h, uint32_t seed) {
    return testjpeg::colourPicture(w, h, [&](int x, int y) -> Rgb {
        float du = static_cast<float>(x) / static_cast<float>(w) - 0.5f;
        float dv = static_cast<float>(y) / static_cast<float>(h) - 0.5f;
        float r = std::sqrt(du * du + dv * dv);
        uint8_t g = 0;
        if (art == Art::Text) {
            g = inText(x, y, w, h, seed) ? 255 : 0;
        } else {
            g = clampByte(255.0f * (1.0f - r * 2.0f));  // soft round puff
        }
        return {g, g, g};
    });
}

struct PictureSpec {
    std::string path;  // relative to the data folder
    Art art;
    int width, height;
    std::string maskPath;  // empty: no mask
};

std::vector<PictureSpec> pictures() {
    std::vector<PictureSpec> list = {
        // Loading screen: the logo lives in "tex1", which its own init adds to the search.
        {"tex1/logo.jpg", Art::Gradient, 512, 512, ""},
        {"textures/loaddot.jpg", Art::Dot, 32, 32, ""},
        {"textures/loaddot2.jpg", Art::Dot, 32, 32, ""},
        // Effects of the script.
        {"textures/front.jpg", Art::Text, 512, 512, ""},
        {"textures/lens.jpg", Art::Gloss, 256, 256, ""},
        {"textures/endscroll.jpg", Art::Text, 256, 1024, ""},
        {"textures/endscrollback.jpg", Art::Gradient, 512, 512, ""},
        {"textures/overlay1.jpg", Art::Rings, 256, 256, ""},
        {"textures/overlay2.jpg", Art::Checker, 256, 256, ""},
        {"textures/overlay3.jpg", Art::Gradient, 256, 256, ""},
        {"textures/overlay4.jpg", Art::Smoke, 256, 256, ""},
        {"textures/loggaq.jpg", Art::Text, 512, 512, ""},
        {"textures/presentation.jpg", Art::Text, 512, 512, ""},
        // Particle textures.
        {"textures/smoke.jpg", Art::Smoke, 64, 64, "textures/smokeopacity.jpg"},
        {"textures/airbubbles.jpg", Art::Gloss, 64, 64, "textures/airbubblesopacity.jpg"},
        // The marked names and the rest of the scene materials.
        {"textures/vagg01.jpg", Art::Checker, 256, 256, ""},
        {"textures/vagg02.jpg", Art::Gradient, 256, 256, ""},
        {"textures/vagg03.jpg", Art::Rings, 256, 256, ""},
        {"textures/highhusslutthimmel.jpg", Art::Sky, 512, 256, ""},
        {"textures/waspflighthimmel.jpg", Art::Sky, 512, 256, ""},
        {"textures/facegloss.jpg", Art::Gloss, 128, 128, ""},
        {"textures/bodeygloss.jpg", Art::Gloss, 128, 128, ""},
        {"textures/floor.jpg", Art::Checker, 256, 256, ""},
        {"textures/metal.jpg", Art::Gradient, 128, 128, ""},
        {"textures/screen.jpg", Art::Text, 256, 256, ""},
        {"textures/waspbody.jpg", Art::Rings, 128, 128, ""},
        {"textures/wings.jpg", Art::Gradient, 128, 128, "textures/wingsopacity.jpg"},
        {"textures/bump.jpg", Art::Rings, 128, 128, ""},
    };
    // Picture fades with their opacity masks.
    for (const char* n : {"deathmatch", "text1", "text2", "text3", "text4", "ctext1", "ctext2", "ctext3",
                          "ctext4", "freedom", "credits"}) {
        std::string base = std::string("textures/") + n;
        list.push_back({base + ".jpg", Art::Text, 512, 256, base + "mask.jpg"});
    }
    return list;
}

}  // namespace

bool writePictures(const std::string& root, std::string* error) {
    for (const PictureSpec& p : pictures()) {
        uint32_t seed = hashOf(p.path);
        testjpeg::Options options;
        options.quality = 90;
        if (!testjpeg::writeJpeg((fs::path(root) / p.path).string(), paint(p.art, p.width, p.height, seed), options)) {
            *error = "cannot write " + p.path;
            return false;
        }
        if (!p.maskPath.empty() &&
            !testjpeg::writeJpeg((fs::path(root) / p.maskPath).string(), mask(p.art, p.width, p.height, seed), options)) {
            *error = "cannot write " + p.maskPath;
            return false;
        }
    }
    return true;
}

}  // namespace sampledata
