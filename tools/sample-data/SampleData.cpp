// The synthetic data set. Pictures are gradients, shapes and text-like blocks;
// scenes are animated surfaces, cameras, lights and particle systems named as
// the scene parts look them up; the music is a pulsed chord with a bass line,
// loud in the spectrum bands the overlays follow.
#include "tools/sample-data/SampleData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/JpegWriter.h"
#include "tests/support/KsfWriter.h"
#include "tests/support/Mp3Writer.h"
#include "tests/support/RarWriter.h"

namespace sampledata {
namespace {

namespace fs = std::filesystem;
using testjpeg::Rgb;

constexpr float kPi = 3.14159265f;

uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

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

// ---- Scenes ----

// Applies a rotation (rows) and an offset to every vertex and normal of g.
void place(ksf::Group& g, const std::array<float, 9>& m, float ox, float oy, float oz) {
    for (size_t i = 0; i + 2 < g.positions.size(); i += 3) {
        float x = g.positions[i], y = g.positions[i + 1], z = g.positions[i + 2];
        g.positions[i] = m[0] * x + m[1] * y + m[2] * z + ox;
        g.positions[i + 1] = m[3] * x + m[4] * y + m[5] * z + oy;
        g.positions[i + 2] = m[6] * x + m[7] * y + m[8] * z + oz;
        float nx = g.normals[i], ny = g.normals[i + 1], nz = g.normals[i + 2];
        g.normals[i] = m[0] * nx + m[1] * ny + m[2] * nz;
        g.normals[i + 1] = m[3] * nx + m[4] * ny + m[5] * nz;
        g.normals[i + 2] = m[6] * nx + m[7] * ny + m[8] * nz;
    }
}

// A rolling terrain: a grid lifted by height(x, y), normals from the slope.
ksf::Group terrain(int cells, float size, uint32_t material, const std::function<float(float, float)>& height) {
    ksf::Group g = ksf::gridGroup(cells, size, 0, material);
    const float e = size / static_cast<float>(cells) * 0.5f;
    for (size_t i = 0; i + 2 < g.positions.size(); i += 3) {
        float x = g.positions[i], y = g.positions[i + 1];
        g.positions[i + 2] = height(x, y);
        float dx = (height(x + e, y) - height(x - e, y)) / (2 * e);
        float dy = (height(x, y + e) - height(x, y - e)) / (2 * e);
        float len = std::sqrt(dx * dx + dy * dy + 1);
        g.normals[i] = -dx / len;
        g.normals[i + 1] = -dy / len;
        g.normals[i + 2] = 1 / len;
    }
    return g;
}

// A closed box of six grids, each side cells x cells, facing outward.
std::vector<ksf::Group> box(int cells, float size, uint32_t material) {
    const std::array<std::array<float, 9>, 6> sides = {{
        {1, 0, 0, 0, 1, 0, 0, 0, 1},    // +z
        {1, 0, 0, 0, -1, 0, 0, 0, -1},  // -z
        {0, 0, 1, 0, 1, 0, -1, 0, 0},   // +x
        {0, 0, -1, 0, 1, 0, 1, 0, 0},   // -x
        {1, 0, 0, 0, 0, 1, 0, -1, 0},   // +y
        {1, 0, 0, 0, 0, -1, 0, 1, 0},   // -y
    }};
    std::vector<ksf::Group> out;
    for (const auto& m : sides) {
        ksf::Group g = ksf::gridGroup(cells, size, size / 2, material);
        place(g, m, 0, 0, 0);
        out.push_back(std::move(g));
    }
    return out;
}

void setBounds(ksf::Mesh& m) {
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (const ksf::Group& g : m.groups) {
        for (size_t i = 0; i + 2 < g.positions.size(); i += 3) {
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], g.positions[i + k]);
                hi[k] = std::max(hi[k], g.positions[i + k]);
            }
        }
    }
    float r2 = 0;
    for (int k = 0; k < 3; ++k) {
        if (lo[k] > hi[k]) lo[k] = hi[k] = 0;
        m.boxCentre[k] = m.sphereCentre[k] = 0.5f * (lo[k] + hi[k]);
        m.halfExtents[k] = std::max(0.01f, 0.5f * (hi[k] - lo[k]));
        r2 += m.halfExtents[k] * m.halfExtents[k];
    }
    m.sphereRadius = std::sqrt(r2);
}

struct SceneSpec {
    std::string member;
    std::vector<std::string> cameras;    // in index order
    std::vector<std::string> lights;     // omni lights by name
    int surfaces = 4;                    // rolling terrains, 2 * cells^2 triangles each
    int cells = 64;
    int boxes = 4;                       // turning boxes
    std::vector<std::string> particles;  // particle type names
    std::vector<ksf::Material> extraMaterials;
    std::string sky;                     // colour map of a sky dome plane, if any
};

ksf::Material plain(const std::string& name, std::array<float, 3> diffuse) {
    ksf::Material m;
    m.name = name;
    m.diffuse = diffuse;
    return m;
}

ksf::Material mapped(const std::string& name, const std::string& map) {
    ksf::Material m;
    m.name = name;
    m.flags = 2;
    m.colourMap = map;
    return m;
}

std::vector<uint8_t> buildScene(const SceneSpec& s) {
    const uint32_t seed = hashOf(s.member);
    ksf::Writer w;

    // Materials: the shared set, then the scene's own.
    std::vector<ksf::Material> materials = {
        mapped("wall", "vagg01.jpg"),
        mapped("wall2", "vagg02.jpg"),
        mapped("tiles", "vagg03.jpg"),
        mapped("floor", "floor.jpg"),
        plain("paint", {0.7f, 0.3f, 0.2f}),
    };
    ksf::Material metal = mapped("metal", "metal.jpg");
    metal.flags = 2 | 8;
    metal.map8 = "facegloss.jpg";
    materials.push_back(metal);
    ksf::Material body = mapped("waspbody", "waspbody.jpg");
    body.flags = 2 | 0x20;
    body.map20 = "bodeygloss.jpg";
    materials.push_back(body);
    ksf::Material wings = mapped("wings", "wings.jpg");
    wings.flags = 2 | 4;
    wings.opacityMap = "wingsopacity.jpg";
    wings.twoSided = 1;
    materials.push_back(wings);
    ksf::Material bumpy = mapped("bumpy", "vagg02.jpg");
    bumpy.flags = 2 | 0x10;
    bumpy.normalMap = "bump.jpg";
    materials.push_back(bumpy);
    ksf::Material glass = plain("glass", {0.5f, 0.7f, 0.9f});
    glass.opacity = 0.4f;
    materials.push_back(glass);
    if (!s.sky.empty()) materials.push_back(mapped("sky", s.sky));
    for (const ksf::Material& m : s.extraMaterials) materials.push_back(m);
    for (const ksf::Material& m : materials) w.material(m);
    const uint32_t materialCount = static_cast<uint32_t>(materials.size());

    uint32_t id = 100;
    // A target dummy that every camera and spot light looks at.
    ksf::Head target{id++, 0xFFFFFFFFu, "Target01", "KV_ROOT"};
    ksf::Animation drift;
    drift.position = {ksf::vectorKey(0, 0, 0, 2), ksf::vectorKey(900, 6, -4, 3), ksf::vectorKey(1800, 0, 0, 2)};
    drift.rotation = {ksf::rotationKey(0, 0, 0, 0, 1)};
    w.dummy(target, ksf::identity(), drift);

    // Ground and hills.
    for (int i = 0; i < s.surfaces; ++i) {
        ksf::Mesh m;
        m.head = {id++, 0xFFFFFFFFu, "Ground" + std::to_string(i), "KV_ROOT"};
        float ox = static_cast<float>((i % 2) * 80 - 40), oy = static_cast<float>((i / 2) * 80 - 40);
        float phase = static_cast<float>((seed >> (i % 24)) % 100) * 0.1f;
        m.groups.push_back(terrain(s.cells, 80, static_cast<uint32_t>(i % 4), [=](float x, float y) {
            return 3.0f * std::sin(0.11f * (x + ox) + phase) * std::cos(0.09f * (y + oy)) - 2.0f;
        }));
        place(m.groups.back(), {1, 0, 0, 0, 1, 0, 0, 0, 1}, ox, oy, 0);
        setBounds(m);
        m.animation.position = {ksf::vectorKey(0, 0, 0, 0)};
        m.animation.rotation = {ksf::rotationKey(0, 0, 0, 0, 1)};
        w.mesh(m);
    }
    // Turning, bobbing boxes (6 * 2 * 12^2 triangles each).
    for (int i = 0; i < s.boxes; ++i) {
        ksf::Mesh m;
        m.head = {id++, 0xFFFFFFFFu, "Box" + std::to_string(i), "KV_ROOT"};
        m.groups = box(12, 4, static_cast<uint32_t>(4 + i % 6));
        setBounds(m);
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(std::max(1, s.boxes));
        float x = 18 * std::cos(a), y = 18 * std::sin(a);
        m.animation.position = {ksf::vectorKey(0, x, y, 3), ksf::vectorKey(600, x, y, 7),
                                ksf::vectorKey(1200, x, y, 3), ksf::vectorKey(1800, x, y, 6)};
        m.animation.rotation = {ksf::rotationKey(0, 0, 0, 0, 1), ksf::rotationKey(900, 3.0f, 0, 0, 1),
                                ksf::rotationKey(1800, 3.0f, 0.3f, 0, 1)};
        w.mesh(m);
    }
    if (!s.sky.empty()) {
        ksf::Mesh m;
        m.head = {id++, 0xFFFFFFFFu, "Sky", "KV_ROOT"};
        ksf::Group g = ksf::gridGroup(8, 400, 0, materialCount - 1 - static_cast<uint32_t>(s.extraMaterials.size()));
        place(g, {1, 0, 0, 0, -1, 0, 0, 0, -1}, 0, 0, 60);  // faces down
        m.groups.push_back(std::move(g));
        setBounds(m);
        m.animation.position = {ksf::vectorKey(0, 0, 0, 0)};
        m.animation.rotation = {ksf::rotationKey(0, 0, 0, 0, 1)};
        w.mesh(m);
    }
    // Screens for the scene's own materials, one panel each.
    for (size_t i = 0; i < s.extraMaterials.size(); ++i) {
        ksf::Mesh m;
        m.head = {id++, 0xFFFFFFFFu, "Panel" + std::to_string(i), "KV_ROOT"};
        ksf::Group g = ksf::gridGroup(4, 8, 0, materialCount - static_cast<uint32_t>(s.extraMaterials.size() - i));
        place(g, {1, 0, 0, 0, 0, -1, 0, 1, 0}, static_cast<float>(i) * 10 - 5, 10, 6);  // upright
        m.groups.push_back(std::move(g));
        setBounds(m);
        m.animation.position = {ksf::vectorKey(0, 0, 0, 0)};
        m.animation.rotation = {ksf::rotationKey(0, 0, 0, 0, 1)};
        w.mesh(m);
    }

    // Lights: the named omni lights, then a spot light on the target.
    for (size_t i = 0; i < s.lights.size(); ++i) {
        ksf::Light l;
        l.head = {id++, 0xFFFFFFFFu, s.lights[i], "KV_ROOT"};
        float a = static_cast<float>(i) * 2.1f;
        l.position = {ksf::vectorKey(0, 30 * std::cos(a), 30 * std::sin(a), 25),
                      ksf::vectorKey(1800, 30 * std::cos(a + 1), 30 * std::sin(a + 1), 20)};
        l.colour = {0.9f, 0.85f - 0.1f * static_cast<float>(i), 0.8f};
        w.light(l);
    }
    ksf::Light spot;
    spot.head = {id++, 0xFFFFFFFFu, "Spot01", "KV_ROOT"};
    spot.type = 1;
    spot.position = {ksf::vectorKey(0, -10, -25, 35)};
    spot.colour = {0.6f, 0.6f, 0.7f};
    spot.cutOff = 40;
    spot.secondSpotValue = 30;
    spot.targetName = "Target01";
    w.light(spot);

    // Cameras on their own paths around the scene, all aimed at the target.
    for (size_t i = 0; i < s.cameras.size(); ++i) {
        ksf::Camera c;
        c.id = id++;
        c.name = s.cameras[i];
        c.targetName = "Target01";
        float a = static_cast<float>(i) * 1.3f + static_cast<float>(seed % 7);
        float d = 30.0f + 8.0f * static_cast<float>(i % 3);
        c.position = {ksf::vectorKey(0, d * std::cos(a), d * std::sin(a), 8 + 3 * static_cast<float>(i % 2)),
                      ksf::vectorKey(900, d * std::cos(a + 0.8f), d * std::sin(a + 0.8f), 12),
                      ksf::vectorKey(1800, d * std::cos(a + 1.6f), d * std::sin(a + 1.6f), 9)};
        c.roll = {ksf::floatKey(0, 0)};
        c.defaultPosition = {d, 0, 10};
        c.zNear = 1.0f;
        c.zFar = 1000.0f;
        c.fov = 50.0f;
        w.camera(c);
    }

    // Particle systems.
    for (size_t i = 0; i < s.particles.size(); ++i) {
        ksf::Particle p;
        p.head = {id++, 0xFFFFFFFFu, s.particles[i], "KV_ROOT"};
        float x = static_cast<float>(i) * 8 - 8;
        p.position = {ksf::vectorKey(0, x, -6, 1), ksf::vectorKey(1800, x + 4, -2, 2)};
        p.emitterVector = {0, 0, 1};
        p.emitterValue = 1.0f;
        w.particle(p);
    }
    return w.finish();
}

std::vector<std::string> cameraNames(int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back((i < 10 ? "Camera0" : "Camera") + std::to_string(i));
    return out;
}

std::vector<SceneSpec> scenes() {
    ksf::Material screen = mapped("screen", "screen.jpg");
    screen.flags = 2;
    ksf::Material screen2 = mapped("screen2", "screen.jpg");
    std::vector<SceneSpec> list;
    auto add = [&](SceneSpec s) { list.push_back(std::move(s)); };
    //   member, cameras, lights, surfaces, cells, boxes, particles, materials, sky
    add({"trainscene.ksf", cameraNames(2), {"Omni01", "Omni02"}, 4, 72, 6, {"enginesmoke01", "smoke01"}, {}, ""});
    add({"startscene3.ksf", cameraNames(3), {"Omni01"}, 4, 64, 4, {"cloud1", "cloud2a"}, {}, ""});
    add({"kitchen.ksf", cameraNames(4), {"Omni01", "Omni02"}, 4, 72, 8, {"pipe01"}, {}, ""});
    add({"entertainment.ksf", cameraNames(6), {"Omni01", "Omni02"}, 4, 72, 8, {"smoke2a"}, {}, ""});
    add({"waspswarm.ksf", cameraNames(1), {"Omni01"}, 2, 48, 12, {"enginesmoke02"}, {}, ""});
    add({"waspspray.ksf", cameraNames(1), {"Omni01"}, 2, 48, 6, {"airbubble01", "smoke02"}, {}, ""});
    add({"waspflight.ksf", cameraNames(1), {"Omni01"}, 2, 56, 6, {"cloud3"}, {}, "waspflighthimmel.jpg"});
    add({"goggle.ksf", cameraNames(3), {"Omni01"}, 2, 56, 4, {}, {}, ""});
    add({"gotosleep.ksf", cameraNames(6), {"Omni01", "Omni02"}, 4, 64, 4, {"cloud1b"}, {}, ""});
    add({"wakeup5.ksf", {"Camera05", "Camera06", "Camera07", "Camera08"}, {"Omni01"}, 4, 64, 4, {}, {}, ""});
    add({"work3.ksf", cameraNames(7), {"Omni01", "Omni02"}, 4, 72, 6, {"factorysmoke01", "smoke2b"},
         {screen, screen2}, ""});
    add({"waspstart.ksf", cameraNames(1), {"Omni01"}, 2, 48, 6, {"airbubble02"}, {}, ""});
    add({"highhusslut.ksf", cameraNames(2), {"Omni01", "Omni02", "Omni03"}, 4, 72, 6, {"smoke03"}, {},
         "highhusslutthimmel.jpg"});
    return list;
}

// ---- Music ----

// 320 s of mono music: a pulsing chord whose partials sit in spectrum bins 20
// to 119 (about 0.9 to 5.1 kHz at 44.1 kHz with 1024-point frames), over a bass.
bool writeMusic(const std::string& path) {
    const int rate = 44100;
    const size_t total = static_cast<size_t>(rate) * 320;
    testmp3::Mp3Writer mp3;
    if (!mp3.open(path, rate, 1, 64)) return false;
    const double bins[] = {25, 38, 55, 70, 84, 96, 108, 116};
    const double binHz = static_cast<double>(rate) / 1024.0;
    std::vector<float> block(rate);
    double phases[8] = {0}, bass = 0;
    for (size_t done = 0; done < total;) {
        size_t n = std::min(block.size(), total - done);
        for (size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(done + i) / rate;
            double beat = std::fmod(t * 2.0, 1.0);  // 120 beats a minute
            double pulse = std::exp(-4.0 * beat);
            double v = 0;
            for (int k = 0; k < 8; ++k) {
                // Each partial swells on its own slow cycle, so the bands move.
                double swell = 0.5 + 0.5 * std::sin(t * (0.13 + 0.05 * k) + k);
                phases[k] += 2.0 * M_PI * bins[k] * binHz / rate;
                v += 0.06 * swell * pulse * std::sin(phases[k]);
            }
            double bar = std::fmod(t / 8.0, 4.0);
            double bassHz = bar < 1 ? 55 : bar < 2 ? 65.4 : bar < 3 ? 49 : 58.3;
            bass += 2.0 * M_PI * bassHz / rate;
            v += 0.3 * std::sin(bass) * (0.6 + 0.4 * pulse);
            block[i] = static_cast<float>(v);
        }
        if (!mp3.write(block.data(), n)) return false;
        done += n;
    }
    return mp3.finish();
}

}  // namespace

bool writeDataSet(const std::string& folder, std::string* error) {
    std::error_code ec;
    const fs::path root(folder);
    for (const char* dir : {"", "textures", "tex1", "music"}) {
        fs::create_directories(root / dir, ec);
        if (!fs::is_directory(root / dir)) {
            *error = "cannot create " + (root / dir).string();
            return false;
        }
    }

    for (const PictureSpec& p : pictures()) {
        uint32_t seed = hashOf(p.path);
        testjpeg::Options options;
        options.quality = 90;
        if (!testjpeg::writeJpeg((root / p.path).string(), paint(p.art, p.width, p.height, seed), options)) {
            *error = "cannot write " + p.path;
            return false;
        }
        if (!p.maskPath.empty() &&
            !testjpeg::writeJpeg((root / p.maskPath).string(), mask(p.art, p.width, p.height, seed), options)) {
            *error = "cannot write " + p.maskPath;
            return false;
        }
    }

    // The smaller scenes are RAR 2.0-compressed, the large ones stored.
    std::vector<rarwriter::Member> members;
    for (const SceneSpec& s : scenes()) {
        rarwriter::Member m;
        m.name = s.member;
        std::vector<uint8_t> bytes = buildScene(s);
        m.compressed = bytes.size() < 2000000;
        m.data.assign(bytes.begin(), bytes.end());
        members.push_back(std::move(m));
    }
    rarwriter::Built archive = rarwriter::writeArchive(members);
    if (!rarwriter::writeFile((root / "scenes.dat").string(), archive.archive)) {
        *error = "cannot write scenes.dat";
        return false;
    }

    if (!writeMusic((root / "music/do_veziva.mp3").string())) {
        *error = "cannot write music/do_veziva.mp3";
        return false;
    }
    return true;
}

}  // namespace sampledata
