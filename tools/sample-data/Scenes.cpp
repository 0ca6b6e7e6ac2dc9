// The scenes of the synthetic data set: thirteen enclosed sets (rooms with
// floor, walls and ceiling, or landscapes under a sky dome) built from simple
// shapes, with the cameras, lights, materials and particle systems that the
// scene parts look up. Every camera stays inside its set and aims at something.
//
// Units differ per set, chosen so that the particle classes' fixed sizes and
// spreads read as what they are: centimetres for rooms and the garden,
// millimetres for the close-ups of the wasp, decimetres for the railway and the
// roof top, metres for the valley.
#include "tools/sample-data/Scenes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample-data/Common.h"
#include "tools/sample-data/SceneKit.h"
#include "tools/writers/KsfWriter.h"

namespace sampledata {
namespace {

// ---------------------------------------------------------------- materials

ksf::Material textured(const std::string& name, const std::string& map, float shininess = 0.1f,
                       float level = 0.2f) {
    ksf::Material m;
    m.name = name;
    m.flags = 2;
    m.colourMap = map;
    m.shininess = shininess;
    m.specularLevel = level;
    return m;
}

ksf::Material coloured(const std::string& name, V3 c, float shininess = 0.2f, float level = 0.3f) {
    ksf::Material m;
    m.name = name;
    m.diffuse = {c.x, c.y, c.z};
    m.colour1 = {c.x * 0.2f, c.y * 0.2f, c.z * 0.2f};
    m.shininess = shininess;
    m.specularLevel = level;
    return m;
}

enum Extra : unsigned { kWasp = 1, kKettle = 2, kScreens = 4 };

// The materials every set shares, then the set's own; sky names the picture
// of the sky material.
void palette(SceneBuilder& b, unsigned extras, const std::string& sky = "sky.jpg") {
    b.material(textured("wallpaper", "vagg01.jpg"));
    b.material(textured("plaster", "vagg02.jpg"));
    b.material(textured("tiles", "vagg03.jpg", 0.5f, 0.6f));
    b.material(textured("floor", "floor.jpg", 0.3f, 0.3f));
    b.material(textured("wood", "wood.jpg", 0.3f, 0.3f));
    b.material(textured("fabric", "fabric.jpg", 0.05f, 0.05f));
    b.material(textured("carpet", "carpet.jpg", 0.02f, 0.02f));
    b.material(textured("ceiling", "ceiling.jpg"));
    b.material(textured("brick", "brick.jpg"));
    b.material(textured("concrete", "concrete.jpg"));
    b.material(textured("rock", "rock.jpg"));
    b.material(textured("grass", "grass.jpg", 0.05f, 0.05f));
    b.material(textured("water", "water.jpg", 0.8f, 0.9f));
    b.material(textured("sky", sky, 0, 0));
    b.material(textured("nightsky", "nightsky.jpg", 0, 0));
    b.material(textured("display", "screen.jpg", 0.6f, 0.5f));
    // Metal with a gloss picture added by sphere mapping; chrome is the
    // reflection alone; glaze is a glossy ceramic.
    ksf::Material metal = textured("metal", "metal.jpg", 0.6f, 0.8f);
    metal.flags = 2 | 8;
    metal.map8 = "facegloss.jpg";
    b.material(metal);
    ksf::Material chrome;
    chrome.name = "chrome";
    chrome.flags = 8;
    chrome.map8 = "facegloss.jpg";
    chrome.shininess = 0.8f;
    b.material(chrome);
    ksf::Material glaze = coloured("glaze", {0.9f, 0.9f, 0.85f}, 0.7f, 0.8f);
    glaze.flags = 0x20;
    glaze.map20 = "bodeygloss.jpg";
    b.material(glaze);
    b.material(coloured("white", {0.88f, 0.88f, 0.86f}));
    b.material(coloured("black", {0.06f, 0.06f, 0.07f}, 0.6f, 0.5f));
    b.material(coloured("grey", {0.45f, 0.46f, 0.48f}));
    b.material(coloured("red", {0.75f, 0.12f, 0.1f}, 0.4f, 0.5f));
    b.material(coloured("green", {0.25f, 0.55f, 0.2f}));
    b.material(coloured("leaf", {0.12f, 0.38f, 0.1f}));
    b.material(coloured("blue", {0.15f, 0.25f, 0.65f}, 0.4f, 0.5f));
    b.material(coloured("yellow", {0.9f, 0.75f, 0.15f}, 0.4f, 0.5f));
    b.material(coloured("cream", {0.92f, 0.86f, 0.7f}));
    b.material(coloured("brown", {0.4f, 0.25f, 0.12f}));
    b.material(coloured("bulb", {1, 1, 0.9f}, 0, 0));
    ksf::Material glass = coloured("glass", {0.6f, 0.75f, 0.8f}, 0.9f, 1.0f);
    glass.opacity = 0.3f;
    glass.twoSidedAlpha = 1;
    b.material(glass);
    if (extras & kWasp) {
        ksf::Material body = textured("waspbody", "waspbody.jpg", 0.6f, 0.6f);
        body.flags = 2 | 0x20;
        body.map20 = "bodeygloss.jpg";
        b.material(body);
        ksf::Material wings = textured("wings", "wings.jpg", 0.8f, 0.5f);
        wings.flags = 2 | 4;
        wings.opacityMap = "wingsopacity.jpg";
        wings.twoSided = 1;
        wings.twoSidedAlpha = 1;
        b.material(wings);
    }
    if (extras & kKettle) {
        // The one environment-mapped object of the set: a normal-mapped kettle.
        ksf::Material kettle = textured("kettle", "metal.jpg", 0.8f, 0.9f);
        kettle.flags = 2 | 0x10;
        kettle.normalMap = "bump.jpg";
        b.material(kettle);
    }
    if (extras & kScreens) {
        // Shown additively with the opacity the office part animates.
        for (const char* name : {"screen", "screen2"}) {
            ksf::Material screen = textured(name, "screen.jpg", 0.5f, 0.4f);
            screen.opacity = 0.99f;
            b.material(screen);
        }
    }
}

// ------------------------------------------------------------------ helpers

float hashNoise(uint32_t seed, int i) {
    uint32_t h = seed ^ (static_cast<uint32_t>(i) * 2654435761u);
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

std::vector<Waypoint> still(V3 p) { return {{0, p}}; }

// A room from y0 to y0 + h, x in [-w/2, w/2], z in [-d/2, d/2], seen from inside.
Shape room(const SceneBuilder& b, float w, float h, float d, float y0, const std::string& walls,
           const std::string& floor, const std::string& ceiling, float cell, float tile) {
    Shape s;
    const float x0 = -w / 2, z0 = -d / 2;
    s.quad(b.mat(floor), {x0, y0, z0}, {0, 0, d}, {w, 0, 0}, cell, tile);
    s.quad(b.mat(ceiling), {x0, y0 + h, z0}, {w, 0, 0}, {0, 0, d}, cell, tile);
    s.quad(b.mat(walls), {x0, y0, z0}, {w, 0, 0}, {0, h, 0}, cell, tile);
    s.quad(b.mat(walls), {x0, y0, -z0}, {0, h, 0}, {w, 0, 0}, cell, tile);
    s.quad(b.mat(walls), {x0, y0, z0}, {0, h, 0}, {0, 0, d}, cell, tile);
    s.quad(b.mat(walls), {-x0, y0, z0}, {0, 0, d}, {0, h, 0}, cell, tile);
    return s;
}

// Skirting boards along the four walls of a room.
void skirting(Shape& s, uint32_t material, float w, float d, float y0, float height) {
    const float t = height * 0.12f;
    s.box(material, at({0, y0 + height / 2, -d / 2 + t}), {w / 2, height / 2, t}, height * 2, 40);
    s.box(material, at({0, y0 + height / 2, d / 2 - t}), {w / 2, height / 2, t}, height * 2, 40);
    s.box(material, at({-w / 2 + t, y0 + height / 2, 0}), {t, height / 2, d / 2}, height * 2, 40);
    s.box(material, at({w / 2 - t, y0 + height / 2, 0}), {t, height / 2, d / 2}, height * 2, 40);
}

// A window on the wall z = zWall (facing +z): a picture of the outside in a frame.
void window(Shape& s, const SceneBuilder& b, const std::string& view, float x, float y, float zWall, float w,
            float h) {
    s.quad(b.mat(view), {x - w / 2, y, zWall + 0.5f}, {w, 0, 0}, {0, h, 0}, w / 4, w);
    const uint32_t frame = b.mat("white");
    const float t = 4;
    s.box(frame, at({x, y, zWall + 2}), {w / 2 + t, t, 3}, 20, 50);
    s.box(frame, at({x, y + h, zWall + 2}), {w / 2 + t, t, 3}, 20, 50);
    s.box(frame, at({x - w / 2, y + h / 2, zWall + 2}), {t, h / 2, 3}, 20, 50);
    s.box(frame, at({x + w / 2, y + h / 2, zWall + 2}), {t, h / 2, 3}, 20, 50);
    s.box(frame, at({x, y + h / 2, zWall + 2}), {t * 0.6f, h / 2, 2}, 20, 50);
    s.box(frame, at({x, y + h * 0.6f, zWall + 2}), {w / 2, t * 0.6f, 2}, 20, 50);
    s.box(frame, at({x, y - 2, zWall + 8}), {w / 2 + 10, 2, 10}, 20, 50);  // sill
}

void table(Shape& s, const SceneBuilder& b, V3 c, float w, float d, float h, const std::string& top) {
    s.box(b.mat(top), at({c.x, c.y + h - 2, c.z}), {w / 2, 2, d / 2}, 12, 60);
    for (float sx : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 1.0f}) {
            s.cylinder(b.mat("wood"), at({c.x + sx * (w / 2 - 6), c.y, c.z + sz * (d / 2 - 6)}), 2.5f, h - 4, 12, 40);
        }
    }
}

void chair(Shape& s, const SceneBuilder& b, V3 c, float yaw, const std::string& seat) {
    Frame f = yawed(c, yaw);
    s.box(b.mat(seat), {f.point({0, 45, 0}), f.x, f.y, f.z}, {22, 2.5f, 22}, 8, 40);
    s.box(b.mat("wood"), {f.point({0, 70, -20}), f.x, f.y, f.z}, {22, 22, 2}, 8, 40);
    for (float sx : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 1.0f}) {
            s.box(b.mat("wood"), {f.point({sx * 19, 21, sz * 19}), f.x, f.y, f.z}, {1.8f, 21, 1.8f}, 10, 40);
        }
    }
}

// Shelves with a row of books of varied heights and colours.
void bookshelf(Shape& s, const SceneBuilder& b, V3 c, float yaw, float w, float h, uint32_t seed) {
    Frame f = yawed(c, yaw);
    auto part = [&](uint32_t m, V3 p, V3 half) { s.box(m, {f.point(p), f.x, f.y, f.z}, half, 15, 60); };
    const uint32_t wood = b.mat("wood");
    part(wood, {-w / 2, h / 2, 0}, {1.5f, h / 2, 15});
    part(wood, {w / 2, h / 2, 0}, {1.5f, h / 2, 15});
    part(wood, {0, h / 2, -14}, {w / 2, h / 2, 1});
    const int shelves = std::max(2, static_cast<int>(h / 40));
    const char* colours[] = {"red", "blue", "green", "cream", "brown", "yellow", "black", "grey"};
    for (int k = 0; k <= shelves; ++k) {
        float y = static_cast<float>(k) * (h - 2) / static_cast<float>(shelves) + 1;
        part(wood, {0, y, 0}, {w / 2, 1.2f, 15});
        if (k == shelves) break;
        float x = -w / 2 + 3;
        for (int n = 0; x < w / 2 - 6; ++n) {
            float bw = 2 + 3 * hashNoise(seed + static_cast<uint32_t>(k), n);
            float bh = 22 + 12 * hashNoise(seed + 77, n * 3 + k);
            part(b.mat(colours[(n * 5 + k * 3) % 8]), {x + bw / 2, y + 1.2f + bh / 2, 1}, {bw / 2, bh / 2, 11});
            x += bw + 0.4f;
        }
    }
}

// A lamp standing at c: base, stem and a fabric shade with a bulb inside.
void lamp(Shape& s, const SceneBuilder& b, V3 c, float height, float shade) {
    s.lathe(b.mat("black"), at(c), {{0, 0}, {shade * 0.6f, 0}, {shade * 0.5f, 3}, {1.2f, 5}}, 24, 20);
    s.cylinder(b.mat("grey"), at(c), 1.0f, height, 10, 20);
    s.ellipsoid(b.mat("bulb"), at({c.x, c.y + height - shade * 0.2f, c.z}), {4, 5, 4}, 8, 12, 1, 1);
    s.lathe(b.mat("fabric"), at({c.x, c.y + height - shade * 0.9f, c.z}),
            {{shade, 0}, {shade * 0.6f, shade * 0.9f}}, 28, 30);
    s.lathe(b.mat("fabric"), at({c.x, c.y + height - shade * 0.9f, c.z}),
            {{shade * 0.6f, shade * 0.9f}, {shade * 0.99f, 0.2f}}, 28, 30);  // inside of the shade
}

void plant(Shape& s, const SceneBuilder& b, V3 c, float size, uint32_t seed) {
    s.lathe(b.mat("glaze"), at(c), {{0, 0}, {size * 0.3f, 0}, {size * 0.4f, size * 0.45f}, {size * 0.36f, size * 0.45f},
                                    {size * 0.34f, size * 0.4f}, {0, size * 0.4f}},
            20, 30);
    for (int i = 0; i < 9; ++i) {
        float a = static_cast<float>(i) * 2.4f, r = size * 0.25f * hashNoise(seed, i);
        V3 p{c.x + r * std::cos(a), c.y + size * (0.6f + 0.5f * hashNoise(seed, i + 20)), c.z + r * std::sin(a)};
        s.ellipsoid(b.mat("leaf"), yawed(p, a), {size * 0.28f, size * 0.12f, size * 0.18f}, 8, 12, 1, 1);
    }
}

void mug(Shape& s, const SceneBuilder& b, V3 c, float r, const std::string& material) {
    s.lathe(b.mat(material), at(c), {{0, 0}, {r, 0}, {r, r * 2.2f}, {r * 0.9f, r * 2.2f}, {r * 0.9f, r * 0.3f},
                                     {0, r * 0.3f}},
            24, 20);
}

// A tree: trunk and two overlapping crowns.
void tree(Shape& s, const SceneBuilder& b, V3 c, float h, uint32_t seed) {
    s.lathe(b.mat("wood"), at(c), {{h * 0.06f, -h * 0.05f}, {h * 0.04f, h * 0.55f}, {0, h * 0.6f}}, 12, h * 0.3f);
    float wob = hashNoise(seed, 1);
    s.ellipsoid(b.mat("leaf"), yawed({c.x, c.y + h * 0.62f, c.z}, wob * 3), {h * 0.3f, h * 0.28f, h * 0.27f}, 8, 12,
                2, 4);
    s.ellipsoid(b.mat("green"), yawed({c.x + h * 0.1f, c.y + h * 0.82f, c.z - h * 0.05f}, wob * 5),
                {h * 0.21f, h * 0.2f, h * 0.22f}, 7, 10, 2, 4);
}

// A house: brick walls, a gabled roof, windows and a door, facing +z.
void house(Shape& s, const SceneBuilder& b, V3 c, float yaw, float w, float d, float h, bool chimney) {
    Frame f = yawed(c, yaw);
    s.box(b.mat("brick"), {f.point({0, h / 2, 0}), f.x, f.y, f.z}, {w / 2, h / 2, d / 2}, w / 6, h / 3);
    const float rh = h * 0.6f, over = w * 0.06f;
    // Roof: two slopes and two gables.
    V3 ridgeL = f.point({-w / 2 - over, h + rh, 0}), ridgeR = f.point({w / 2 + over, h + rh, 0});
    V3 eaveLF = f.point({-w / 2 - over, h - over * 0.5f, d / 2 + over}), eaveRF = f.point({w / 2 + over, h - over * 0.5f, d / 2 + over});
    V3 eaveLB = f.point({-w / 2 - over, h - over * 0.5f, -d / 2 - over}), eaveRB = f.point({w / 2 + over, h - over * 0.5f, -d / 2 - over});
    s.quad(b.mat("red"), eaveLF, eaveRF - eaveLF, ridgeL - eaveLF, w / 6, w / 2);
    s.quad(b.mat("red"), eaveRB, eaveLB - eaveRB, ridgeR - eaveRB, w / 6, w / 2);
    auto gable = [&](V3 a, V3 bb, V3 cc) {
        s.surface(b.mat("brick"), [=](float u, float v) { return a + (bb - a) * (u * (1 - v)) + (cc - a) * (u * v); },
                  2, 2, 2, 2);
    };
    gable(f.point({-w / 2, h, d / 2}), f.point({-w / 2, h + rh * 0.95f, 0}), f.point({-w / 2, h, -d / 2}));
    gable(f.point({w / 2, h, -d / 2}), f.point({w / 2, h + rh * 0.95f, 0}), f.point({w / 2, h, d / 2}));
    s.box(b.mat("wood"), {f.point({0, h * 0.22f, d / 2 + 0.5f}), f.x, f.y, f.z}, {w * 0.08f, h * 0.22f, 0.6f}, w, w);
    for (float sx : {-0.3f, 0.3f}) {
        for (float sy : {0.3f, 0.72f}) {
            s.box(b.mat("glass"), {f.point({sx * w, sy * h, d / 2 + 0.3f}), f.x, f.y, f.z},
                  {w * 0.09f, h * 0.1f, 0.4f}, w, w);
            s.box(b.mat("white"), {f.point({sx * w, sy * h, d / 2 + 0.1f}), f.x, f.y, f.z},
                  {w * 0.1f, h * 0.11f, 0.3f}, w, w);
        }
    }
    if (chimney) {
        s.box(b.mat("brick"), {f.point({w * 0.25f, h + rh * 0.8f, -d * 0.15f}), f.x, f.y, f.z},
              {w * 0.05f, rh * 0.6f, w * 0.05f}, w, h / 3);
    }
}

// A sky dome (a whole sphere, seen from inside) around centre, written as the
// set's last mesh: a textured group is then the last one drawn before the
// particle systems, which draw with the texture state it leaves.
void skyDome(SceneBuilder& b, const std::string& sky, V3 centre, float radius) {
    Shape s;
    const uint32_t material = b.mat(sky);
    s.ellipsoid(material, at(centre), {radius, radius, radius}, 24, 48, 1, 1, true);
    // The picture runs round the horizon three times, its lower edge on the
    // horizon and its upper edge at the zenith (mirrored below the horizon).
    ksf::Group g = s.groups().at(material);
    for (size_t t = 0; t + 1 < g.texCoords.size(); t += 2) {
        float latitude = g.texCoords[t], around = g.texCoords[t + 1];
        g.texCoords[t] = around * 3;
        g.texCoords[t + 1] = std::fabs(2 * latitude - 1);
    }
    Shape dome;
    dome.add(g);
    b.mesh("Sky", dome);
}

// Rolling ground: gentle waves with hills rising towards the edge.
std::function<float(float, float)> hills(float size, float amplitude, float phase) {
    return [=](float x, float z) {
        float r = std::sqrt(x * x + z * z) / (size / 2);
        float wave = std::sin(x * 9.0f / size + phase) * std::cos(z * 7.0f / size - phase) +
                     0.5f * std::sin(x * 23.0f / size + z * 17.0f / size + 2 * phase);
        float rim = r > 0.45f ? (r - 0.45f) * (r - 0.45f) * 6.0f : 0.0f;
        return amplitude * (0.35f * wave + rim);
    };
}

// A wasp of the given length (head towards +x, standing on y = 0), a mesh of its own.
Shape wasp(const SceneBuilder& b, float length) {
    Shape s;
    const float k = length / 25.0f;  // modelled in millimetres
    const uint32_t body = b.mat("waspbody"), black = b.mat("black"), wings = b.mat("wings");
    s.ellipsoid(body, along({-7 * k, 6 * k, 0}, {-1, 0.25f, 0}), {3.6f * k, 8.5f * k, 3.6f * k}, 14, 18, 3, 1);
    s.ellipsoid(body, at({2 * k, 7 * k, 0}), {3.4f * k, 3 * k, 3 * k}, 12, 16, 1, 1);
    s.ellipsoid(body, at({6.5f * k, 7.5f * k, 0}), {2 * k, 2.4f * k, 2.6f * k}, 12, 16, 1, 1);
    for (float side : {-1.0f, 1.0f}) {
        s.ellipsoid(black, at({7.3f * k, 8 * k, side * 1.6f * k}), {1.1f * k, 1.6f * k, 0.9f * k}, 8, 10, 1, 1);
        // Antennae and three legs per side.
        s.cylinder(black, along({7.5f * k, 9.3f * k, side * 0.8f * k}, {1, 0.9f, side * 0.4f}), 0.25f * k, 5 * k, 6, 4);
        for (int leg = 0; leg < 3; ++leg) {
            float x = (3.5f - 2.5f * static_cast<float>(leg)) * k;
            s.cylinder(black, along({x, 5.5f * k, side * 2 * k}, {0.3f, -1, side * 0.9f}), 0.35f * k, 6.5f * k, 6, 4);
        }
        // Two wings per side, lying back over the abdomen.
        for (int wi = 0; wi < 2; ++wi) {
            float len = (wi == 0 ? 12.0f : 9.0f) * k, wid = (wi == 0 ? 3.6f : 2.8f) * k;
            V3 root{(2.5f - 1.5f * static_cast<float>(wi)) * k, 9.5f * k, side * 1.2f * k};
            V3 dirv = normalized({-1, 0.12f, side * (0.55f + 0.25f * static_cast<float>(wi))});
            V3 widv = normalized(cross({0, 1, 0}, dirv)) * (wid * side);
            s.quad(wings, root - widv * 0.5f, dirv * len, widv, len, len);
        }
    }
    return s;
}

// Headings (radians about +y) of a path, from each waypoint towards the next.
std::vector<float> headingsOf(const std::vector<Waypoint>& path) {
    std::vector<float> out;
    float last = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        V3 d = (i + 1 < path.size() ? path[i + 1].p : path[i].p) - (i > 0 ? path[i - 1].p : path[i].p);
        float h = (std::fabs(d.x) + std::fabs(d.z) > 1e-6f) ? std::atan2(-d.z, d.x) : last;
        // Keep each turn under half a circle.
        while (!out.empty() && h - out.back() > kPi) h -= 2 * kPi;
        while (!out.empty() && h - out.back() < -kPi) h += 2 * kPi;
        out.push_back(h);
        last = h;
    }
    return out;
}

std::vector<Waypoint> orbit(V3 centre, float radius, float height, float a0, float a1, float t0, float t1, int n,
                            float bob = 0) {
    std::vector<Waypoint> out;
    for (int i = 0; i <= n; ++i) {
        float u = static_cast<float>(i) / static_cast<float>(n), a = a0 + (a1 - a0) * u;
        out.push_back({t0 + (t1 - t0) * u,
                       {centre.x + radius * std::cos(a), centre.y + height + bob * std::sin(u * 7), centre.z + radius * std::sin(a)}});
    }
    return out;
}

// The usual names Camera01, Camera02, ...
std::string cameraName(int i) { return (i < 10 ? "Camera0" : "Camera") + std::to_string(i); }

// Fill lights Omni<first>, Omni<first + 1>, ... so that no side of the set
// stays unlit (surfaces have no ambient colour).
void fills(SceneBuilder& b, int first, const std::vector<V3>& places, V3 colour) {
    for (size_t i = 0; i < places.size(); ++i) {
        int n = first + static_cast<int>(i);
        b.omni((n < 10 ? "Omni0" : "Omni") + std::to_string(n), places[i], colour);
    }
}

// Four fills high in the corners of a room.
void cornerFills(SceneBuilder& b, int first, float w, float d, float y, V3 colour) {
    fills(b, first, {{-w / 2 + 30, y, -d / 2 + 30}, {w / 2 - 30, y, -d / 2 + 30}, {-w / 2 + 30, y, d / 2 - 30},
                     {w / 2 - 30, y, d / 2 - 30}},
          colour);
}

// A smoke puff column: several engine-smoke emitters stacked above a funnel,
// leaning with the wind. Each keeps its puff where it first stood.
void puffColumn(SceneBuilder& b, const std::string& prefix, V3 base, int puffs, float rise, V3 lean) {
    for (int i = 0; i < puffs; ++i) {
        float f = static_cast<float>(i);
        b.particle(prefix + static_cast<char>('a' + i), still(base + V3{0, rise * f, 0} + lean * (f * f * 0.5f)));
    }
}

// ------------------------------------------------------------------- scenes

std::vector<uint8_t> kitchen() {
    // Centimetres. The floor lies 150 above the origin, where the pipe
    // system keeps its unborn particles: they stay out of sight below it.
    SceneBuilder b;
    palette(b, kKettle);
    const float y0 = 150, W = 420, H = 260, D = 480;
    Shape s;
    skirting(s, b.mat("wood"), W, D, y0, 10);
    // Counter along the back wall: cabinets, worktop, sink, stove.
    const float zc = -D / 2 + 32;
    for (int i = 0; i < 5; ++i) {
        float x = -150 + 60 * static_cast<float>(i);
        if (i == 3) continue;  // the stove stands here
        s.box(b.mat("wood"), at({x, y0 + 44, zc}), {29, 42, 29}, 15, 60);
        s.box(b.mat("metal"), at({x + 20, y0 + 70, zc + 30}), {5, 1, 1}, 5, 10);
    }
    s.box(b.mat("grey"), at({-30, y0 + 4, zc + 2}), {150, 4, 27}, 20, 60);  // plinth
    s.box(b.mat("concrete"), at({-60, y0 + 89, zc + 1}), {122, 3, 31}, 10, 80);
    s.box(b.mat("metal"), at({-90, y0 + 92.2f, zc + 3}), {24, 0.5f, 18}, 6, 40);  // sink rim
    s.box(b.mat("chrome"), at({-90, y0 + 80, zc + 3}), {20, 12, 14}, 6, 40, true);  // basin
    // The tap: a column and a bent spout; its water runs from the spout.
    s.cylinder(b.mat("metal"), at({-90, y0 + 92, zc - 20}), 2, 30, 16, 10);
    s.cylinder(b.mat("metal"), along({-90, y0 + 120, zc - 20}, {0, 0, 1}), 1.5f, 18, 14, 10);
    s.lathe(b.mat("metal"), along({-90, y0 + 120, zc - 2}, {0, -1, 0}), {{1.5f, 0}, {1.5f, 4}, {1.8f, 5}, {0, 5}}, 14, 10);
    // Stove with hob and oven door.
    const float xs = 30;
    s.box(b.mat("white"), at({xs, y0 + 45, zc}), {30, 45, 29}, 12, 60);
    s.box(b.mat("black"), at({xs, y0 + 90.5f, zc}), {29, 0.6f, 28}, 8, 60);
    s.box(b.mat("black"), at({xs, y0 + 40, zc + 29.5f}), {24, 22, 0.6f}, 8, 60);
    s.box(b.mat("glass"), at({xs, y0 + 40, zc + 30.3f}), {20, 17, 0.3f}, 8, 60);
    for (int i = 0; i < 4; ++i) {
        V3 p{xs + (i % 2 ? 13.0f : -13.0f), y0 + 91.2f, zc + (i / 2 ? 12.0f : -10.0f)};
        s.lathe(b.mat("grey"), at(p), {{9, 0}, {8, 0.6f}, {0, 0.6f}}, 24, 10);
        s.cylinder(b.mat("chrome"), along({xs - 20 + 13 * static_cast<float>(i), y0 + 80, zc + 29}, {0, 0, 1}), 1.6f, 3, 12, 5);
    }
    // A pot on the back burner, the kettle on the front one.
    s.lathe(b.mat("metal"), at({xs + 13, y0 + 91.8f, zc - 10}),
            {{0, 0}, {11, 0}, {11.5f, 14}, {12.5f, 14.5f}, {11, 14.5f}, {10.5f, 2}, {0, 2}}, 32, 20);
    s.box(b.mat("black"), at({xs + 27, y0 + 103, zc - 10}), {5, 1, 1.5f}, 5, 10);
    {
        Shape k;
        const uint32_t km = b.mat("kettle");
        V3 base{xs - 13, y0 + 91.8f, zc + 12};
        k.smoothLathe(km, at(base), [](float u) {
            float a = kPi * u;
            return std::make_pair(11.0f * std::sin(a) + (u < 0.5f ? 2.0f * std::sin(a) : 0.0f), 11.0f * (1 - std::cos(a)) * 0.9f);
        }, 16, 32, 2, 4);
        k.cylinder(km, along(base + V3{8, 8, 0}, {1, 0.8f, 0}), 1.6f, 12, 12, 5);
        k.smoothLathe(km, along(base + V3{0, 19.5f, 0}, {0, 1, 0}), [](float u) {
            return std::make_pair(3.0f * (1 - u * u), 2.0f * u);
        }, 4, 16, 1, 1);
        // The handle arches over the lid.
        k.surface(km, [=](float u, float v) {
            float a = kPi * u, t = 2 * kPi * v;
            V3 centre = base + V3{-9 * std::cos(a), 17 + 10 * std::sin(a), 0};
            V3 radial = normalized(V3{-std::cos(a), std::sin(a), 0});
            return centre + radial * (1.3f * std::cos(t)) + V3{0, 0, 1.3f * std::sin(t)};
        }, 16, 10, 1, 1);
        s.add(k);
    }
    // Wall cabinets and a cooker hood.
    for (int i = 0; i < 4; ++i) {
        float x = -150 + 60 * static_cast<float>(i);
        s.box(b.mat("wood"), at({x, y0 + 190, -D / 2 + 18}), {29, 35, 17}, 15, 60);
        s.box(b.mat("metal"), at({x + 20, y0 + 165, -D / 2 + 36}), {1, 5, 1}, 5, 10);
    }
    s.box(b.mat("grey"), at({xs, y0 + 175, zc - 8}), {30, 8, 22}, 10, 40);
    s.box(b.mat("grey"), at({xs, y0 + 220, -D / 2 + 14}), {10, 40, 12}, 10, 40);
    // Fridge in the corner.
    s.box(b.mat("white"), at({W / 2 - 40, y0 + 95, -D / 2 + 36}), {34, 95, 33}, 12, 80);
    s.box(b.mat("chrome"), at({W / 2 - 70, y0 + 120, -D / 2 + 70}), {1.5f, 25, 1.5f}, 5, 10);
    // Table with chairs, plates, a bowl of fruit and a vase.
    V3 tc{40, y0, 90};
    table(s, b, tc, 150, 90, 76, "wood");
    chair(s, b, tc + V3{-40, 0, -62}, 0, "wood");
    chair(s, b, tc + V3{40, 0, -62}, 0, "wood");
    chair(s, b, tc + V3{-40, 0, 62}, kPi, "wood");
    chair(s, b, tc + V3{40, 0, 62}, kPi, "wood");
    chair(s, b, tc + V3{-100, 0, 0}, -kPi / 2, "wood");
    for (float px : {-40.0f, 40.0f}) {
        for (float pz : {-25.0f, 25.0f}) {
            s.lathe(b.mat("white"), at(tc + V3{px, 76, pz}), {{0, 0}, {9, 0}, {12, 1.5f}, {11, 1.8f}, {0, 0.8f}}, 28, 20);
        }
    }
    for (bool inside : {false, true}) {
        s.smoothLathe(b.mat("glaze"), at(tc + V3{0, 76, 0}), [](float u) {
            return std::make_pair(4 + 12 * std::sin(u * kPi / 2), 9 * (1 - std::cos(u * kPi / 2)));
        }, 8, 28, 1, 2, inside);
    }
    const char* fruit[] = {"red", "yellow", "green", "red", "yellow"};
    for (int i = 0; i < 5; ++i) {
        float a = static_cast<float>(i) * 1.3f;
        s.ellipsoid(b.mat(fruit[i]), at(tc + V3{6 * std::cos(a), 86, 6 * std::sin(a)}), {4.5f, 4.5f, 4.5f}, 10, 14, 1, 1);
    }
    mug(s, b, tc + V3{-62, 76, 8}, 4, "red");
    // A window with the garden behind it, a lamp over the table.
    window(s, b, "sky", 40, y0 + 100, -D / 2, 110, 90);
    s.cylinder(b.mat("black"), at(tc + V3{0, 200, 0}), 0.6f, H - 200, 6, 20);
    s.lathe(b.mat("metal"), at(tc + V3{0, 175, 0}), {{22, 0}, {18, 8}, {4, 25}, {0, 25}}, 32, 20);
    s.ellipsoid(b.mat("bulb"), at(tc + V3{0, 180, 0}), {5, 6, 5}, 8, 12, 1, 1);
    plant(s, b, {-W / 2 + 40, y0, D / 2 - 50}, 60, 3);
    b.mesh("Furniture", s);
    b.mesh("Room", room(b, W, H, D, y0, "tiles", "floor", "ceiling", 12, 30));

    b.omni("Omni01", tc + V3{0, 168, 0}, {0.85f, 0.8f, 0.7f});
    b.omni("Omni02", {-120, y0 + 200, 150}, {0.35f, 0.35f, 0.4f});
    cornerFills(b, 3, W, D, y0 + 200, {0.2f, 0.2f, 0.2f});
    b.dummy("StoveTarget", still({xs, y0 + 95, zc}));
    b.spot("Spot01", {xs, y0 + 160, zc + 10}, "StoveTarget", {0.6f, 0.55f, 0.5f}, 60);
    b.particle("pipe01", still({-90, y0 + 114.5f, zc - 2}));

    const float T = 16;
    b.camera(cameraName(1), {{0, {150, y0 + 170, 200}}, {T, {100, y0 + 160, 210}}},
             {{0, tc + V3{0, 80, 0}}, {T, {0, y0 + 90, -D / 2}}}, 2, 3000, 55);
    b.camera(cameraName(2), {{0, {-150, y0 + 140, 160}}, {T, {-120, y0 + 150, 100}}},
             {{0, {xs, y0 + 100, zc}}, {T, {-90, y0 + 100, zc}}}, 2, 3000, 50);
    b.camera(cameraName(3), {{0, {160, y0 + 120, -60}}, {T, {140, y0 + 130, 20}}},
             {{0, {40, y0 + 140, -D / 2}}, {T, tc + V3{0, 76, 0}}}, 2, 3000, 50);
    // The camera the part shows: from the table towards the stove, past the
    // kettle, ending on the sink and its running tap.
    b.camera(cameraName(4),
             {{0, {130, y0 + 150, 170}}, {5, {60, y0 + 135, 60}}, {10, {-20, y0 + 130, 10}}, {T, {-70, y0 + 135, 20}}},
             {{0, tc + V3{0, 80, 0}}, {5, {xs - 13, y0 + 100, zc + 12}}, {10, {xs - 40, y0 + 100, zc}},
              {T, {-90, y0 + 100, zc}}},
             2, 3000, 55);
    return b.finish();
}


// A living room: sofa facing the television, shelves, a rug and a low table
// with candles whose smoke hangs over it. Centimetres.
std::vector<uint8_t> entertainment() {
    SceneBuilder b;
    palette(b, 0);
    const float W = 600, H = 270, D = 500;
    Shape s;
    skirting(s, b.mat("wood"), W, D, 0, 10);
    // Television on a low cabinet against the back wall, speakers beside it.
    s.box(b.mat("wood"), at({0, 25, -D / 2 + 30}), {90, 25, 25}, 15, 60);
    s.box(b.mat("black"), at({0, 95, -D / 2 + 22}), {70, 42, 4}, 10, 60);
    s.quad(b.mat("display"), {-64, 58, -D / 2 + 26.2f}, {128, 0, 0}, {0, 74, 0}, 8, 128);
    s.lathe(b.mat("black"), at({0, 50, -D / 2 + 22}), {{0, 0}, {18, 0}, {15, 2}, {3, 6}, {3, 14}, {0, 14}}, 24, 20);
    for (float side : {-1.0f, 1.0f}) {
        V3 c{side * 150, 0, -D / 2 + 40};
        s.box(b.mat("wood"), at(c + V3{0, 55, 0}), {18, 55, 18}, 10, 60);
        for (float y : {35.0f, 75.0f, 98.0f}) {
            float r = y > 90 ? 5 : 11;
            s.lathe(b.mat("black"), along(c + V3{0, y, 18}, {0, 0, 1}), {{r, 0}, {r * 0.3f, -3}, {0, -3}}, 20, 10);
        }
    }
    // Sofa of boxes and cushions, facing the screen.
    V3 sc{0, 0, 110};
    s.box(b.mat("fabric"), at(sc + V3{0, 22, 0}), {110, 22, 45}, 10, 60);
    s.box(b.mat("fabric"), at(sc + V3{0, 65, 38}), {110, 30, 10}, 10, 60);
    for (float side : {-1.0f, 1.0f}) s.box(b.mat("fabric"), at(sc + V3{side * 105, 42, 0}), {12, 20, 45}, 10, 60);
    for (int i = 0; i < 3; ++i) {
        s.ellipsoid(b.mat("fabric"), at(sc + V3{-70 + 70 * static_cast<float>(i), 52, -5}), {32, 9, 36}, 10, 16, 2, 2);
    }
    s.ellipsoid(b.mat("red"), yawed(sc + V3{-80, 68, 22}, 0.4f), {15, 13, 6}, 10, 14, 1, 1);
    // Rug and a low table with three candles in a dish.
    s.box(b.mat("carpet"), at({0, 0.6f, 0}), {150, 0.6f, 100}, 15, 80);
    V3 tc{0, 0, -20};
    table(s, b, tc, 110, 60, 42, "wood");
    s.lathe(b.mat("glaze"), at(tc + V3{-20, 42, 0}), {{0, 0}, {16, 0}, {18, 2.5f}, {17, 2.8f}, {0, 1}}, 28, 20);
    for (int i = 0; i < 3; ++i) {
        float a = static_cast<float>(i) * 2.1f;
        V3 p = tc + V3{-20 + 8 * std::cos(a), 43, 8 * std::sin(a)};
        s.cylinder(b.mat("cream"), at(p), 2.5f, 8 + 3 * static_cast<float>(i), 16, 10);
        s.ellipsoid(b.mat("bulb"), at(p + V3{0, 10.5f + 3 * static_cast<float>(i), 0}), {0.7f, 1.6f, 0.7f}, 6, 8, 1, 1);
    }
    mug(s, b, tc + V3{30, 42, 10}, 4, "blue");
    s.box(b.mat("black"), at(tc + V3{28, 42.6f, -15}), {8, 0.6f, 3}, 4, 10);  // remote control
    bookshelf(s, b, {-W / 2 + 20, 0, 40}, kPi / 2, 160, 200, 11);
    bookshelf(s, b, {W / 2 - 20, 0, -60}, -kPi / 2, 120, 160, 23);
    lamp(s, b, {W / 2 - 60, 0, 150}, 150, 22);
    plant(s, b, {-W / 2 + 50, 0, -D / 2 + 50}, 70, 5);
    plant(s, b, {W / 2 - 50, 0, -D / 2 + 50}, 50, 9);
    window(s, b, "sky", -180, 90, -D / 2, 120, 120);
    // A picture on the wall behind the sofa.
    s.box(b.mat("wood"), at({0, 170, D / 2 - 2}), {62, 42, 1.5f}, 20, 60);
    s.quad(b.mat("sky"), {58, 132, D / 2 - 3.6f}, {-116, 0, 0}, {0, 76, 0}, 20, 116);
    b.mesh("Furniture", s);
    b.mesh("Room", room(b, W, H, D, 0, "wallpaper", "floor", "ceiling", 12, 60));

    b.omni("Omni01", {0, 240, 20}, {0.75f, 0.72f, 0.65f});
    b.omni("Omni02", {W / 2 - 60, 140, 150}, {0.4f, 0.33f, 0.25f});
    cornerFills(b, 3, W, D, 200, {0.2f, 0.2f, 0.22f});
    b.dummy("TableTarget", still(tc + V3{-20, 45, 0}));
    b.spot("Spot01", {-100, 250, 60}, "TableTarget", {0.5f, 0.45f, 0.4f}, 45);
    // Candle smoke: a puff over the flames that stays, and a haze that drifts.
    puffColumn(b, "enginesmoke", tc + V3{-20, 64, 0}, 3, 14, {3, 0, 2});
    b.particle("smoke2a", still(tc + V3{-30, 58, -10}));

    const float T = 26;
    b.camera(cameraName(1), {{0, {0, 150, 230}}, {T, {60, 150, 230}}}, {{0, {0, 90, -D / 2}}, {T, {0, 90, -D / 2}}}, 2,
             3000, 55);
    b.camera(cameraName(2), {{0, {250, 160, 200}}, {T, {220, 140, 160}}}, {{0, sc}, {T, tc}}, 2, 3000, 55);
    b.camera(cameraName(3), {{0, {-250, 120, -200}}, {T, {-200, 130, -180}}}, {{0, sc}, {T, sc}}, 2, 3000, 50);
    b.camera(cameraName(4), {{0, {0, 200, -150}}, {T, {40, 190, -150}}}, {{0, sc}, {T, sc}}, 2, 3000, 50);
    // Shown 3 s to 6 s: the candles close up.
    b.camera(cameraName(5), {{0, tc + V3{60, 70, 60}}, {3, tc + V3{50, 66, 50}}, {6, tc + V3{20, 62, 55}}, {T, tc + V3{10, 62, 55}}},
             {{0, tc + V3{-20, 52, 0}}, {3, tc + V3{-20, 52, 0}}, {6, tc + V3{-20, 56, 0}}, {T, tc + V3{-20, 56, 0}}},
             2, 3000, 50);
    // Shown 0 s to 3 s and 9 s to 25 s: round the room behind the sofa.
    b.camera(cameraName(6),
             {{0, {220, 140, 200}}, {3, {180, 135, 215}}, {9, {60, 130, 225}}, {17, {-120, 135, 210}}, {T, {-230, 145, 150}}},
             {{0, {0, 80, -D / 2}}, {3, {0, 80, -D / 2}}, {9, tc}, {17, {0, 90, -D / 2 + 20}}, {T, {100, 80, -D / 2}}}, 2,
             3000, 55);
    return b.finish();
}

// A bedroom: bed, night tables with lamps, a wardrobe, a rug; night or day
// through the window. Centimetres.
void bedroom(SceneBuilder& b, Shape& s, bool night, float W, float D) {
    skirting(s, b.mat("wood"), W, D, 0, 10);
    V3 bc{0, 0, -D / 2 + 110};  // head of the bed against the back wall
    s.box(b.mat("wood"), at(bc + V3{0, 20, 0}), {85, 20, 105}, 15, 80);
    s.box(b.mat("wood"), at(bc + V3{0, 55, -103}), {85, 55, 3}, 15, 80);
    s.box(b.mat("fabric"), at(bc + V3{0, 50, 0}), {82, 10, 100}, 12, 60);
    s.box(b.mat("fabric"), at(bc + V3{0, 58, 30}), {84, 4, 72}, 12, 60);  // duvet
    for (float side : {-1.0f, 1.0f}) {
        s.ellipsoid(b.mat("white"), at(bc + V3{side * 38, 66, -78}), {32, 9, 18}, 10, 16, 1, 1);
        V3 nc = bc + V3{side * 125, 0, -80};
        s.box(b.mat("wood"), at(nc + V3{0, 27, 0}), {25, 27, 20}, 10, 60);
        s.box(b.mat("metal"), at(nc + V3{0, 35, 20.5f}), {6, 1, 1}, 4, 10);
        lamp(s, b, nc + V3{0, 54, -2}, 42, 14);
    }
    s.box(b.mat("red"), at(bc + V3{125, 58, -68}), {6, 4, 3}, 4, 10);  // alarm clock
    s.box(b.mat("black"), at(bc + V3{125, 59, -65}), {4.5f, 2.5f, 0.2f}, 4, 10);
    // Wardrobe, chair with clothes, rug, shelf, plant.
    s.box(b.mat("wood"), at({W / 2 - 35, 105, 20}), {30, 105, 70}, 15, 100);
    for (float dz : {-35.0f, 35.0f}) s.box(b.mat("metal"), at({W / 2 - 66, 110, 20 + dz * 0.2f}), {1, 8, 1}, 4, 10);
    chair(s, b, {-W / 2 + 60, 0, 100}, kPi / 2, "wood");
    s.ellipsoid(b.mat("blue"), yawed({-W / 2 + 60, 52, 100}, 0.3f), {20, 6, 18}, 8, 12, 1, 1);
    s.box(b.mat("carpet"), at({0, 0.6f, 70}), {110, 0.6f, 70}, 15, 80);
    bookshelf(s, b, {-W / 2 + 20, 100, -40}, kPi / 2, 100, 60, 31);
    plant(s, b, {W / 2 - 40, 0, D / 2 - 40}, 60, 7);
    window(s, b, night ? "nightsky" : "sky", -W / 2 + 90 + 10, 90, -D / 2, 90, 110);
    // Curtains beside the window.
    for (float side : {-1.0f, 1.0f}) {
        float x = -W / 2 + 100 + side * 62;
        s.surface(b.mat("fabric"), [=](float u, float v) {
            return V3{x - 14 + 28 * v, 60 + 150 * u, -D / 2 + 10 + 3 * std::sin(v * 6 * kPi)};
        }, 4, 18, 3, 1);
    }
    // A framed picture over the bed.
    s.box(b.mat("wood"), at(bc + V3{0, 150, -108}), {50, 30, 1.5f}, 20, 60);
    s.quad(b.mat(night ? "nightsky" : "sky"), bc + V3{-45, 124, -106.4f}, {90, 0, 0}, {0, 52, 0}, 20, 90);
}

std::vector<uint8_t> gotosleep() {
    SceneBuilder b;
    palette(b, 0);
    const float W = 450, H = 260, D = 420;
    Shape s;
    bedroom(b, s, true, W, D);
    b.mesh("Furniture", s);
    b.mesh("Room", room(b, W, H, D, 0, "wallpaper", "floor", "ceiling", 10, 60));
    V3 bc{0, 0, -D / 2 + 110};
    b.omni("Omni01", bc + V3{125, 88, -82}, {0.7f, 0.55f, 0.35f});
    b.omni("Omni02", {-W / 2 + 100, 160, -D / 2 + 60}, {0.25f, 0.3f, 0.5f});
    b.omni("Omni03", {0, 230, 60}, {0.25f, 0.25f, 0.3f});
    cornerFills(b, 4, W, D, 190, {0.13f, 0.14f, 0.2f});
    // Dust drifting in the lamp light above the bed.
    b.particle("cloud1b", still(bc + V3{0, 120, 30}));
    const float T = 47;
    b.camera(cameraName(1),  // shown from 20.3 s: slowly down towards the pillow
             {{0, {150, 170, 180}}, {20, {150, 170, 180}}, {32, {80, 140, 100}}, {T, {40, 110, 20}}},
             {{0, bc + V3{0, 60, -60}}, {20, bc + V3{0, 60, -60}}, {32, bc + V3{0, 65, -70}}, {T, bc + V3{0, 66, -80}}},
             2, 3000, 55);
    b.camera(cameraName(2), {{0, {-180, 150, 180}}, {T, {-160, 150, 150}}}, {{0, bc}, {T, bc}}, 2, 3000, 55);
    b.camera(cameraName(3), {{0, {0, 220, 150}}, {T, {50, 210, 150}}}, {{0, bc}, {T, bc}}, 2, 3000, 55);
    b.camera(cameraName(4),  // shown 6 s to 20.3 s: along the bed to the night table
             {{0, {-170, 110, 170}}, {6, {-170, 110, 170}}, {13, {-60, 95, 100}}, {21, {60, 90, -10}}, {T, {60, 90, -10}}},
             {{0, bc + V3{0, 60, 0}}, {6, bc + V3{0, 60, 0}}, {13, bc + V3{60, 70, -60}}, {21, bc + V3{125, 62, -70}},
              {T, bc + V3{125, 62, -70}}},
             2, 3000, 50);
    b.camera(cameraName(5),  // shown 3 s to 6 s: the window at night
             {{0, {120, 150, 150}}, {3, {100, 150, 120}}, {6, {60, 145, 60}}, {T, {60, 145, 60}}},
             {{0, {-W / 2 + 100, 140, -D / 2}}, {T, {-W / 2 + 100, 140, -D / 2}}}, 2, 3000, 50);
    b.camera(cameraName(6),  // shown 0 s to 3 s: the room from the door
             {{0, {190, 170, 190}}, {3, {170, 165, 185}}, {T, {170, 165, 185}}},
             {{0, bc + V3{0, 40, 0}}, {3, bc + V3{-20, 45, 0}}, {T, bc}}, 2, 3000, 60);
    return b.finish();
}

std::vector<uint8_t> wakeup() {
    SceneBuilder b;
    palette(b, 0);
    const float W = 450, H = 260, D = 420;
    Shape s;
    bedroom(b, s, false, W, D);
    b.mesh("Furniture", s);
    b.mesh("Room", room(b, W, H, D, 0, "plaster", "floor", "ceiling", 10, 60));
    V3 bc{0, 0, -D / 2 + 110};
    b.omni("Omni01", {-W / 2 + 100, 170, -D / 2 + 40}, {0.95f, 0.9f, 0.75f});
    b.omni("Omni02", {60, 230, 100}, {0.35f, 0.35f, 0.4f});
    cornerFills(b, 3, W, D, 200, {0.2f, 0.2f, 0.2f});
    b.dummy("WindowTarget", still({-W / 2 + 100, 40, -D / 2 + 140}));
    b.spot("Spot01", {-W / 2 + 100, 200, -D / 2 + 5}, "WindowTarget", {0.6f, 0.55f, 0.4f}, 50);
    const float T = 37;
    b.camera("Camera05", {{0, {150, 170, 170}}, {T, {130, 160, 150}}}, {{0, bc}, {T, bc}}, 2, 3000, 55);
    b.camera("Camera06",  // shown 0 s to 17 s: from the pillow, the ceiling, then the room
             {{0, bc + V3{-20, 80, -60}}, {8, bc + V3{-10, 100, -30}}, {17, bc + V3{0, 125, 0}}, {T, bc + V3{0, 125, 0}}},
             {{0, {60, 250, 40}}, {8, {120, 150, 100}}, {17, {W / 2 - 40, 100, 20}}, {T, {W / 2 - 40, 100, 20}}}, 2, 3000,
             50);
    // Shown from 30 s on, with the wide angle the part gives it.
    b.camera("Camera07", {{0, {180, 160, 180}}, {30, {180, 160, 180}}, {T, {150, 150, 170}}},
             {{0, bc + V3{0, 60, 0}}, {T, bc + V3{-20, 60, 0}}}, 2, 3000, 111);
    b.camera("Camera08",  // shown 17 s to 30 s: across the room to the wardrobe
             {{0, {-110, 150, 175}}, {17, {-110, 150, 175}}, {24, {-90, 135, 70}}, {30, {-60, 120, 0}}, {T, {-60, 120, 0}}},
             {{0, {W / 2 - 40, 100, 20}}, {17, {W / 2 - 40, 100, 20}}, {24, bc + V3{60, 60, 0}}, {30, bc + V3{0, 60, 0}},
              {T, bc}},
             2, 3000, 55);
    return b.finish();
}

// An office: a desk with two monitors (the screens the part fades in and
// out), keyboard, lamp, an ashtray with a smouldering cigarette, shelves and a
// filing cabinet. Centimetres.
std::vector<uint8_t> work() {
    SceneBuilder b;
    palette(b, kScreens);
    const float W = 600, H = 280, D = 500;
    Shape s;
    skirting(s, b.mat("wood"), W, D, 0, 10);
    V3 dc{0, 0, -D / 2 + 60};
    table(s, b, dc, 180, 80, 74, "wood");
    s.box(b.mat("wood"), at(dc + V3{70, 36, 0}), {18, 34, 36}, 12, 60);  // drawers
    for (int i = 0; i < 3; ++i) s.box(b.mat("metal"), at(dc + V3{70, 15 + 20 * static_cast<float>(i), 36.5f}), {6, 1, 1}, 4, 10);
    // Two monitors: a dark case, the screen picture just in front of it.
    const char* screens[] = {"screen", "screen2"};
    for (int m = 0; m < 2; ++m) {
        float x = m == 0 ? -32.0f : 32.0f, yaw = m == 0 ? 0.25f : -0.25f;
        Frame f = yawed(dc + V3{x, 74, -18}, yaw);
        s.box(b.mat("black"), {f.point({0, 30, 0}), f.x, f.y, f.z}, {28, 18, 2.5f}, 8, 40);
        s.box(b.mat("black"), {f.point({0, 10, -1}), f.x, f.y, f.z}, {2.5f, 10, 1.5f}, 8, 40);
        s.box(b.mat("black"), {f.point({0, 0.5f, -1}), f.x, f.y, f.z}, {10, 0.5f, 8}, 8, 40);
        s.quad(b.mat(screens[m]), f.point({-26, 13.5f, 2.6f}), f.x * 52, f.y * 33, 4, 52);
        s.quad(b.mat("grey"), f.point({-26, 13.5f, 2.55f}), f.x * 52, f.y * 33, 4, 52);
    }
    // Keyboard with rows of keys, a mouse, papers, a mug.
    s.box(b.mat("grey"), at(dc + V3{0, 75, 12}), {22, 1, 7}, 6, 20);
    for (int r = 0; r < 5; ++r) {
        for (int k = 0; k < 15; ++k) {
            s.box(b.mat("white"), at(dc + V3{-19.6f + 2.8f * static_cast<float>(k), 76.4f, 7 + 2.5f * static_cast<float>(r)}),
                  {1.1f, 0.4f, 1.0f}, 4, 10);
        }
    }
    s.ellipsoid(b.mat("black"), at(dc + V3{32, 75.5f, 14}), {3, 1.8f, 5}, 8, 12, 1, 1);
    s.box(b.mat("white"), yawed(dc + V3{-60, 74.3f, 10}, 0.2f), {10, 0.3f, 14}, 6, 20);
    mug(s, b, dc + V3{-45, 74, 22}, 4, "glaze");
    // The ashtray and its cigarette.
    V3 ash = dc + V3{55, 74, 20};
    s.lathe(b.mat("glass"), at(ash), {{0, 0}, {7, 0}, {8, 2.5f}, {6.5f, 2.5f}, {5.5f, 1}, {0, 1}}, 24, 10);
    s.cylinder(b.mat("white"), along(ash + V3{0, 2.6f, 0}, {1, 0.15f, 0.3f}), 0.45f, 8, 10, 5);
    // Desk lamp, office chair.
    s.lathe(b.mat("black"), at(dc + V3{-75, 74, -20}), {{0, 0}, {9, 0}, {8, 2}, {1, 3}}, 20, 10);
    s.cylinder(b.mat("grey"), along(dc + V3{-75, 76, -20}, {0.3f, 1, 0.2f}), 1, 40, 10, 10);
    s.lathe(b.mat("red"), along(dc + V3{-63, 114, -12}, {0.6f, -1, 0.3f}), {{2, 0}, {10, 12}, {9.5f, 12}, {1.5f, 0.5f}}, 20, 10);
    V3 cc = dc + V3{-70, 0, 95};
    for (int i = 0; i < 5; ++i) {
        float a = static_cast<float>(i) * 2 * kPi / 5;
        s.box(b.mat("black"), yawed(cc + V3{14 * std::cos(a), 5, -14 * std::sin(a)}, a), {15, 1.5f, 2}, 8, 20);
    }
    s.cylinder(b.mat("metal"), at(cc + V3{0, 5, 0}), 2.5f, 40, 12, 10);
    s.box(b.mat("fabric"), at(cc + V3{0, 47, 0}), {25, 4, 24}, 8, 40);
    s.box(b.mat("fabric"), at(cc + V3{0, 80, 22}), {23, 25, 3}, 8, 40);
    // Filing cabinet, shelves, a plant,
    // a whiteboard and a window.
    V3 fc{W / 2 - 40, 0, -D / 2 + 40};
    s.box(b.mat("grey"), at(fc + V3{0, 65, 0}), {30, 65, 30}, 10, 60);
    for (int i = 0; i < 4; ++i) s.box(b.mat("chrome"), at(fc + V3{0, 20 + 30 * static_cast<float>(i), 30.5f}), {8, 1, 1}, 4, 10);
    bookshelf(s, b, {-W / 2 + 20, 0, 0}, kPi / 2, 180, 200, 41);
    plant(s, b, {-W / 2 + 50, 0, -D / 2 + 50}, 80, 13);
    s.box(b.mat("white"), at({W / 2 - 2, 150, 40}), {1, 50, 90}, 10, 60);
    window(s, b, "sky", 150, 100, -D / 2, 140, 120);
    for (float x : {-150.0f, 150.0f}) s.box(b.mat("bulb"), at({x, H - 3, 0}), {60, 3, 15}, 10, 40);
    b.mesh("Furniture", s);
    b.mesh("Room", room(b, W, H, D, 0, "plaster", "carpet", "ceiling", 10, 60));

    // The part lights Omni01 green while the screens are on; it sits before them.
    b.omni("Omni01", dc + V3{0, 110, 60}, {0, 0, 0});
    b.omni("Omni02", {0, 250, 60}, {0.7f, 0.7f, 0.72f});
    b.omni("Omni03", {150, 160, -D / 2 + 40}, {0.3f, 0.3f, 0.27f});
    cornerFills(b, 4, W, D, 220, {0.2f, 0.2f, 0.2f});
    b.dummy("DeskTarget", still(dc + V3{0, 74, 0}));
    b.spot("Spot01", {-100, 260, 100}, "DeskTarget", {0.4f, 0.4f, 0.35f}, 40);
    // Smoke from the cigarette: a puff that stays, and a haze drifting over
    // the desk. The factory-smoke class only ever falls away from its emitter
    // while its squares grow without end, so its emitter lies deep under the
    // building, where nothing of it can reach the room.
    puffColumn(b, "enginesmoke", ash + V3{6, 14, 3}, 2, 14, {2, 0, 1});
    b.particle("factorysmoke01", still({0, -5000, 0}));
    b.particle("smoke2b", still(ash + V3{2, 6, 0}));

    const float T = 34;
    b.camera(cameraName(1), {{0, {0, 160, 200}}, {T, {40, 160, 200}}}, {{0, dc}, {T, dc}}, 2, 3000, 55);
    b.camera(cameraName(2), {{0, {-200, 150, 150}}, {T, {-180, 150, 130}}}, {{0, dc}, {T, dc}}, 2, 3000, 55);
    b.camera(cameraName(3), {{0, {200, 180, 100}}, {T, {180, 170, 120}}}, {{0, dc}, {T, dc}}, 2, 3000, 55);
    b.camera(cameraName(4),  // shown 0 s to 4 s: the office from the door
             {{0, {250, 175, 220}}, {4, {200, 165, 200}}, {T, {200, 165, 200}}},
             {{0, dc + V3{0, 80, 0}}, {4, dc + V3{-20, 90, 0}}, {T, dc}}, 2, 3000, 60);
    b.camera(cameraName(5),  // shown 4 s to 8 s: along the desk from the side
             {{0, {-160, 120, 40}}, {4, {-160, 120, 40}}, {8, {-130, 110, -20}}, {T, {-130, 110, -20}}},
             {{0, dc + V3{10, 90, -10}}, {8, dc + V3{20, 95, -15}}, {T, dc}}, 2, 3000, 55);
    b.camera(cameraName(6),  // shown 8 s to 19 s and 22 s to 33 s: towards the screens
             {{0, {60, 150, 200}}, {8, {60, 150, 200}}, {14, {25, 128, 20}}, {19, {0, 115, -60}}, {22, {0, 115, -60}},
              {28, {-30, 125, 30}}, {T, {-80, 140, 150}}},
             {{0, dc + V3{0, 100, -18}}, {19, dc + V3{0, 104, -18}}, {28, dc + V3{-20, 100, -18}}, {T, dc + V3{0, 90, 0}}},
             2, 3000, 55);
    b.camera(cameraName(7),  // shown 19 s to 22 s: the ashtray close up
             {{0, ash + V3{-50, 22, -8}}, {19, ash + V3{-50, 22, -8}}, {22, ash + V3{-38, 18, 4}}, {T, ash + V3{-38, 18, 4}}},
             {{0, ash + V3{0, 6, 0}}, {T, ash + V3{0, 8, 0}}}, 2, 3000, 50);
    return b.finish();
}

// The wasp on the office desk beside a glass of sparkling water, then up and
// away. Millimetres; the water's surface is the plane y = 0, where the bubbles
// burst.
std::vector<uint8_t> waspstart() {
    SceneBuilder b;
    palette(b, kWasp);
    const float desk = -112, floorY = desk - 750;
    const float W = 5000, H = 2700, D = 4000;
    Shape s;
    s.box(b.mat("wood"), at({0, desk - 15, 0}), {900, 15, 450}, 60, 600);
    for (float sx : {-1.0f, 1.0f}) s.box(b.mat("wood"), at({sx * 860, floorY + 360, 0}), {25, 360, 420}, 100, 600);
    // The glass: its wall, the water inside and a slice of lemon.
    V3 gc{-120, desk, -80};
    s.lathe(b.mat("glass"), at(gc), {{0, 0}, {32, 0}, {36, 4}, {40, 130}, {38, 130}, {34, 6}, {0, 6}}, 32, 100);
    s.lathe(b.mat("water"), at(gc), {{34, 6}, {37.5f, 110}, {0, 110}}, 32, 60);
    s.cylinder(b.mat("yellow"), along(gc + V3{10, 112, 0}, {0.2f, 1, 0.6f}), 14, 3, 20, 30);
    // Pencil, notebook, the monitors' feet and the keyboard at the edge.
    s.cylinder(b.mat("yellow"), along({150, desk + 4, 120}, {1, 0, 0.3f}), 4, 150, 6, 50);
    s.lathe(b.mat("wood"), along({150 + 143, desk + 4, 120 + 43}, {1, 0, 0.3f}), {{4, 0}, {0, 18}}, 6, 20);
    s.box(b.mat("white"), yawed({80, desk + 4, -200}, 0.3f), {105, 4, 148}, 30, 300);
    s.box(b.mat("blue"), yawed({80, desk + 8.5f, -200}, 0.3f), {106, 0.5f, 149}, 30, 300);
    for (float x : {-320.0f, 320.0f}) s.box(b.mat("black"), at({x, desk + 5, -330}), {100, 5, 80}, 30, 300);
    s.box(b.mat("grey"), at({0, desk + 10, 250}), {220, 10, 70}, 30, 300);
    mug(s, b, {330, desk, 60}, 40, "glaze");
    Shape w = wasp(b, 25);
    b.mesh("Desk", s);
    // The wasp rests by the glass, then rises past it and away over the desk.
    std::vector<Waypoint> flight{{0, {-40, desk, 10}, 1},   {3, {-40, desk, 10}, 1}, {5, {-20, desk + 40, 40}},
                                 {8, {60, desk + 160, 20}}, {11, {240, desk + 260, -80}}, {15, {520, desk + 420, -260}}};
    b.movingMesh("Wasp01", w, flight, headingsOf(flight));
    b.mesh("Room", room(b, W, H, D, floorY, "plaster", "carpet", "ceiling", 250, 600));
    b.omni("Omni01", {-300, desk + 500, 200}, {0.85f, 0.82f, 0.75f});
    b.omni("Omni02", {400, desk + 1500, -600}, {0.4f, 0.4f, 0.45f});
    fills(b, 3, {{600, desk + 300, 700}, {-700, desk + 200, -500}, {0, desk + 900, 900}}, {0.25f, 0.25f, 0.25f});
    b.particle("airbubble02", still(gc + V3{-6, 10, -6}));
    b.camera(cameraName(1),
             {{0, {120, desk + 70, 180}}, {4, {90, desk + 60, 170}}, {8, {200, desk + 200, 200}}, {11, {320, desk + 300, 120}},
              {15, {560, desk + 480, 60}}},
             {{0, {-70, desk + 30, -20}}, {4, {-40, desk + 10, 10}}, {8, {60, desk + 160, 20}}, {11, {240, desk + 260, -80}},
              {15, {520, desk + 420, -260}}},
             3, 20000, 50);
    return b.finish();
}

// A garden by a house wall: a paper nest under the eaves, wasps circling it,
// and a smoker on the fence post puffing at them. Centimetres.
std::vector<uint8_t> waspswarm() {
    SceneBuilder b;
    palette(b, kWasp);
    Shape s;
    const float R = 8000;
    s.spreadTerrain(b.mat("grass"), 0, 0, R, 100, hills(2 * R, 300, 0.7f), 300);
    // The house wall with its eave, the nest hanging from it.
    s.box(b.mat("brick"), at({0, 300, -150}), {600, 300, 20}, 40, 120);
    s.box(b.mat("wood"), at({0, 560, -80}), {620, 6, 80}, 40, 120);
    V3 nest{0, 470, -70};
    s.cylinder(b.mat("plaster"), at(nest + V3{0, 30, 0}), 2, 55, 8, 20);
    s.smoothLathe(b.mat("plaster"), at(nest + V3{0, -30, 0}), [](float u) {
        return std::make_pair(28 * std::sin(u * kPi) + 2, 60 * u);
    }, 16, 28, 3, 4);
    // Fence, flowers, trees, and the smoker on a post.
    for (int i = 0; i < 14; ++i) {
        float x = -650 + 100 * static_cast<float>(i);
        s.box(b.mat("wood"), at({x, 60, 250}), {5, 60, 3}, 30, 120);
    }
    s.box(b.mat("wood"), at({0, 90, 254}), {700, 5, 2}, 40, 120);
    s.box(b.mat("wood"), at({0, 40, 254}), {700, 5, 2}, 40, 120);
    const char* petals[] = {"red", "yellow", "white", "blue"};
    for (int i = 0; i < 40; ++i) {
        float x = -500 + 1000 * hashNoise(5, i), z = -100 + 320 * hashNoise(6, i);
        s.cylinder(b.mat("leaf"), at({x, 0, z}), 0.6f, 35, 5, 20);
        s.ellipsoid(b.mat(petals[i % 4]), at({x, 36, z}), {5, 3, 5}, 6, 8, 1, 1);
    }
    for (int i = 0; i < 12; ++i) {
        float a = static_cast<float>(i) * 0.55f + 0.3f, r = 1800 + 2500 * hashNoise(8, i);
        tree(s, b, {r * std::cos(a), 0, r * std::sin(a) - 500}, 700 + 400 * hashNoise(9, i), static_cast<uint32_t>(i));
    }
    V3 post{150, 0, 200};
    s.box(b.mat("wood"), at(post + V3{0, 60, 0}), {6, 60, 6}, 20, 100);
    s.lathe(b.mat("metal"), at(post + V3{0, 120, 0}), {{0, 0}, {10, 0}, {10, 22}, {6, 30}, {2.5f, 36}, {0, 36}}, 24, 30);
    s.box(b.mat("brown"), at(post + V3{-14, 132, 0}), {4, 8, 7}, 6, 20);  // bellows
    b.mesh("Garden", s);
    // A dozen wasps circling the nest, each on its own tilted ring.
    Shape w = wasp(b, 5);
    for (int i = 0; i < 12; ++i) {
        float r = 30 + 40 * hashNoise(21, i), h = -50 + 80 * hashNoise(22, i), a0 = 6.28f * hashNoise(23, i);
        float dir = i % 2 ? 1.0f : -1.0f;
        std::vector<Waypoint> ring = orbit(nest, r, h, a0, a0 + dir * 8 * kPi, 0, 20, 24, 15);
        b.movingMesh("Wasp" + std::to_string(i + 1), w, ring, headingsOf(ring));
    }
    skyDome(b, "sky", {0, 0, 0}, R * 0.98f);
    b.omni("Omni01", {800, 1500, 900}, {0.9f, 0.88f, 0.8f});
    b.omni("Omni02", {-600, 400, 600}, {0.35f, 0.38f, 0.45f});
    fills(b, 3, {{300, 300, 600}, {-400, 700, 100}}, {0.25f, 0.25f, 0.25f});
    puffColumn(b, "enginesmoke02", post + V3{0, 165, 0}, 4, 12, {-3, 0, -2});
    b.camera(cameraName(1),
             {{0, {280, 330, 420}}, {5, {110, 400, 200}}, {11, {-30, 450, 120}}, {18, {-110, 430, 80}}},
             {{0, {70, 320, 40}}, {5, nest + V3{0, -20, 0}}, {11, nest}, {18, nest + V3{0, -10, 0}}}, 2, 30000, 50);
    return b.finish();
}

// A wasp hovers over a spray can on the table; the spray rises as a mist.
// Millimetres; the mist dies out below the plane y = 0.
std::vector<uint8_t> waspspray() {
    SceneBuilder b;
    palette(b, kWasp);
    const float top = -300, floorY = top - 420;
    Shape s;
    s.box(b.mat("wood"), at({0, top - 20, 0}), {550, 20, 300}, 50, 600);
    for (float sx : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 1.0f}) s.cylinder(b.mat("wood"), at({sx * 490, floorY, sz * 250}), 25, 400, 16, 300);
    }
    s.box(b.mat("carpet"), at({0, floorY + 3, 0}), {1500, 3, 1000}, 100, 600);
    V3 can{0, top, 0};
    s.lathe(b.mat("red"), at(can), {{0, 0}, {33, 0}, {33, 160}, {26, 182}, {10, 190}, {0, 190}}, 32, 100);
    s.cylinder(b.mat("white"), at(can + V3{0, 188, 0}), 9, 17, 16, 30);
    s.cylinder(b.mat("black"), along(can + V3{0, 200, 9}, {0, 0, 1}), 1.5f, 4, 8, 10);
    mug(s, b, {200, top, -120}, 40, "glaze");
    s.lathe(b.mat("glaze"), at({-220, top, 80}), {{0, 0}, {80, 0}, {105, 18}, {98, 20}, {0, 6}}, 32, 100);
    for (int i = 0; i < 6; ++i) {
        float a = static_cast<float>(i) * 1.1f;
        s.ellipsoid(b.mat(i % 2 ? "red" : "yellow"), at({-220 + 40 * std::cos(a), top + 35, 80 + 40 * std::sin(a)}),
                    {30, 30, 30}, 10, 14, 1, 1);
    }
    b.mesh("Table", s);
    Shape w = wasp(b, 25);
    std::vector<Waypoint> hover{{0, {45, -60, -20}}, {3, {35, -45, 10}}, {6, {15, -35, 35}}, {9, {-20, -25, 45}}};
    b.movingMesh("Wasp01", w, hover, headingsOf(hover));
    b.mesh("Room", room(b, 5000, 2700, 4000, floorY, "wallpaper", "floor", "ceiling", 250, 600));
    b.omni("Omni01", {300, 500, 400}, {0.85f, 0.82f, 0.78f});
    b.omni("Omni02", {-800, 1200, -900}, {0.4f, 0.4f, 0.45f});
    fills(b, 3, {{400, 0, 600}, {-500, -100, 300}}, {0.25f, 0.25f, 0.25f});
    b.particle("airbubble01", still(can + V3{0, 205, 12}));
    b.particle("smoke02", still(can + V3{-5, 203, 8}));
    b.camera(cameraName(1), {{0, {130, -70, 150}}, {4, {90, -50, 170}}, {8, {10, -30, 180}}, {9, {0, -30, 180}}},
             {{0, {20, -80, 0}}, {4, {25, -60, 10}}, {8, {10, -45, 30}}, {9, {0, -45, 30}}}, 3, 20000, 50);
    return b.finish();
}

// The wasp's flight over a meadow with a pond, trees and a cottage, under a
// bank of clouds. Centimetres.
std::vector<uint8_t> waspflight() {
    SceneBuilder b;
    palette(b, kWasp, "waspflighthimmel.jpg");
    Shape s;
    const float R = 40000;
    auto ground = hills(2 * R, 900, 1.9f);
    s.spreadTerrain(b.mat("grass"), 600, -900, R, 128, ground, 400);
    s.lathe(b.mat("water"), at({600, ground(600, -900) + 5, -900}), {{700, 0}, {0, 0}}, 48, 400);
    for (int i = 0; i < 20; ++i) {
        float a = static_cast<float>(i) * 0.9f, r = 1500 + 7000 * hashNoise(31, i);
        float x = r * std::cos(a), z = r * std::sin(a);
        tree(s, b, {x, ground(x, z) - 20, z}, 800 + 600 * hashNoise(32, i), static_cast<uint32_t>(i + 50));
    }
    house(s, b, {-2500, ground(-2500, -2000) - 20, -2000}, 0.6f, 900, 700, 450, true);
    for (int i = 0; i < 60; ++i) {
        float x = -1500 + 3500 * hashNoise(33, i), z = -1500 + 2500 * hashNoise(34, i);
        float y = ground(x, z);
        s.cylinder(b.mat("leaf"), at({x, y - 2, z}), 1.2f, 60, 5, 30);
        s.ellipsoid(b.mat(i % 3 ? "yellow" : "white"), at({x, y + 60, z}), {9, 4, 9}, 6, 8, 1, 1);
    }
    s.add([&] {
        Shape rocks;
        for (int i = 0; i < 10; ++i) {
            float x = 600 + 800 * std::cos(static_cast<float>(i) * 0.63f), z = -900 + 800 * std::sin(static_cast<float>(i) * 0.63f);
            rocks.ellipsoid(b.mat("rock"), yawed({x, ground(x, z), z}, static_cast<float>(i)), {90, 45, 70}, 8, 12, 2, 2);
        }
        return rocks;
    }());
    b.mesh("Meadow", s);
    // The flight: low over the flowers, round the pond and up towards the trees.
    std::vector<Waypoint> flight;
    for (int i = 0; i <= 16; ++i) {
        float t = static_cast<float>(i), a = -2.2f + t * 0.18f;
        float x = 600 + 1200 * std::cos(a), z = -900 + 1100 * std::sin(a);
        flight.push_back({t, {x, ground(x, z) + 90 + 12 * t * t * 0.5f, z}});
    }
    Shape w = wasp(b, 2.5f);
    b.movingMesh("Wasp01", w, flight, headingsOf(flight));
    skyDome(b, "sky", {0, 0, 0}, R * 0.98f);
    b.omni("Omni01", {5000, 8000, 3000}, {1, 0.95f, 0.85f});
    b.omni("Omni02", {-4000, 3000, -3000}, {0.35f, 0.4f, 0.5f});
    fills(b, 3, {{0, 600, 4000}}, {0.25f, 0.25f, 0.25f});
    b.particle("cloud3", still({-9000, 4000, -14000}));  // a bank beyond the trees
    // The camera trails the wasp a little above and behind it.
    std::vector<Waypoint> eye, look;
    for (size_t i = 0; i < flight.size(); ++i) {
        V3 next = flight[std::min(flight.size() - 1, i + 1)].p, prev = flight[i > 0 ? i - 1 : 0].p;
        V3 back = normalized(prev - next);
        eye.push_back({flight[i].seconds, flight[i].p + back * 14 + V3{0, 5, 0}});
        look.push_back({flight[i].seconds, flight[i].p + V3{0, 0.5f, 0}});
    }
    b.camera(cameraName(1), eye, look, 2, 100000, 55);
    return b.finish();
}

// The railway: a steam engine with its tender and two coaches pulling out of
// a country station. Decimetres.
std::vector<uint8_t> train() {
    SceneBuilder b;
    palette(b, 0);
    Shape s;
    const float R = 4000;
    auto ground = hills(2 * R, 60, 0.3f);
    auto flat = [ground](float x, float z) {
        float g = ground(x, z), k = std::min(1.0f, std::fabs(z) / 300.0f);
        return g * k * k - 0.5f;
    };
    s.spreadTerrain(b.mat("grass"), 0, 0, R, 120, flat, 40);
    // Track bed, sleepers and rails along x.
    s.box(b.mat("rock"), at({0, 0.2f, 0}), {R * 0.9f, 0.8f, 16}, 40, 40);
    for (int i = -120; i <= 120; ++i) s.box(b.mat("wood"), at({static_cast<float>(i) * 6, 1.2f, 0}), {1.2f, 0.3f, 11}, 10, 20);
    for (float z : {-7.2f, 7.2f}) s.box(b.mat("grey"), at({0, 2.1f, z}), {R * 0.8f, 0.6f, 0.35f}, 200, 40);
    // The platform and station house.
    s.box(b.mat("concrete"), at({0, 5, -40}), {300, 5, 20}, 20, 40);
    house(s, b, {40, 10, -110}, 0, 160, 80, 55, true);
    for (int i = 0; i < 4; ++i) {
        float x = -240 + 160 * static_cast<float>(i);
        s.cylinder(b.mat("black"), at({x, 10, -30}), 0.6f, 35, 8, 20);
        s.ellipsoid(b.mat("bulb"), at({x, 46, -30}), {2, 2.5f, 2}, 6, 8, 1, 1);
    }
    s.box(b.mat("wood"), at({-120, 15, -45}), {20, 1, 4}, 10, 20);  // bench
    for (int i = 0; i < 30; ++i) {  // telegraph poles
        float x = -1500 + 100 * static_cast<float>(i);
        s.cylinder(b.mat("wood"), at({x, flat(x, 30), 30}), 1.2f, 70, 6, 40);
        s.box(b.mat("wood"), at({x, flat(x, 30) + 65, 30}), {0.8f, 0.8f, 8}, 10, 20);
    }
    for (int i = 0; i < 40; ++i) {
        float x = -R * 0.8f + 1.6f * R * hashNoise(41, i), z = (i % 2 ? 1.0f : -1.0f) * (150 + 1500 * hashNoise(42, i));
        tree(s, b, {x, flat(x, z) - 2, z}, 80 + 80 * hashNoise(43, i), static_cast<uint32_t>(i));
    }
    b.mesh("Landscape", s);

    // The engine (boiler, smokebox, funnel, cab, wheels), tender and coaches,
    // modelled along +x with the funnel at the front.
    Shape loco;
    loco.cylinder(b.mat("black"), along({-10, 22, 0}, {1, 0, 0}), 9, 48, 32, 20);
    loco.cylinder(b.mat("grey"), along({38, 22, 0}, {1, 0, 0}), 9.5f, 8, 32, 20);
    loco.lathe(b.mat("black"), at({40, 29, 0}), {{4, 0}, {3.5f, 10}, {5.5f, 15}, {4.5f, 15}, {0, 14}}, 20, 10);
    loco.lathe(b.mat("metal"), at({15, 30, 0}), {{4, 0}, {3.5f, 5}, {0, 7}}, 20, 10);
    loco.box(b.mat("red"), at({-20, 26, 0}), {12, 16, 11}, 6, 20);
    loco.box(b.mat("black"), at({-20, 43, 0}), {14, 1.2f, 12.5f}, 6, 20);
    loco.box(b.mat("grey"), at({10, 8, 0}), {38, 3, 9}, 10, 20);
    loco.box(b.mat("red"), at({48, 8, 0}), {2, 4, 10}, 6, 20);
    for (int i = 0; i < 4; ++i) {
        float x = -18 + 17 * static_cast<float>(i), r = i == 0 ? 5.0f : 7.0f;
        for (float z : {-8.0f, 8.0f}) {
            loco.cylinder(b.mat("red"), along({x, r + 1, z - (z > 0 ? 0 : 2)}, {0, 0, 1}), r, 2, 24, 10);
        }
    }
    loco.box(b.mat("metal"), at({8, 10, 9.5f}), {26, 0.8f, 0.5f}, 10, 20);
    Shape tender;
    tender.box(b.mat("black"), at({-55, 18, 0}), {14, 12, 10}, 6, 20);
    tender.box(b.mat("grey"), at({-55, 31, 0}), {13, 1.5f, 9}, 6, 20);
    for (float x : {-63.0f, -47.0f}) {
        for (float z : {-8.0f, 8.0f}) tender.cylinder(b.mat("black"), along({x, 5, z - (z > 0 ? 0 : 2)}, {0, 0, 1}), 4, 2, 16, 10);
    }
    for (int c = 0; c < 2; ++c) {
        float x0 = -110 - 75 * static_cast<float>(c);
        tender.box(b.mat("green"), at({x0, 22, 0}), {34, 14, 11}, 6, 40);
        tender.box(b.mat("grey"), at({x0, 37, 0}), {35, 1.2f, 11.5f}, 6, 40);
        for (int wi = 0; wi < 5; ++wi) {
            for (float z : {-11.1f, 11.1f}) {
                tender.box(b.mat("glass"), at({x0 - 26 + 13 * static_cast<float>(wi), 27, z}), {4, 4, 0.1f}, 4, 10);
            }
        }
        for (float x : {x0 - 24, x0 + 24}) {
            for (float z : {-8.0f, 8.0f}) tender.cylinder(b.mat("black"), along({x, 5, z - (z > 0 ? 0 : 2)}, {0, 0, 1}), 4, 2, 16, 10);
        }
    }
    loco.add(tender);
    // Pulling out slowly: the train gathers speed over the ten seconds.
    std::vector<Waypoint> run{{0, {-60, 2.5f, 0}}, {3, {-55, 2.5f, 0}}, {6, {-20, 2.5f, 0}}, {10, {60, 2.5f, 0}}, {14, {170, 2.5f, 0}}};
    b.movingMesh("Train", loco, run);
    skyDome(b, "sky", {0, 0, 0}, R * 0.98f);
    b.omni("Omni01", {1500, 2500, 1500}, {0.95f, 0.92f, 0.85f});
    b.omni("Omni02", {-1000, 800, -1500}, {0.35f, 0.38f, 0.45f});
    fills(b, 3, {{100, 120, 700}}, {0.25f, 0.25f, 0.25f});
    // Steam: a column of puffs left above the funnel where the engine
    // started, and a haze spreading from between the wheels.
    V3 funnel{-60 + 40, 2.5f + 46, 0};
    puffColumn(b, "enginesmoke0", funnel, 5, 12, {-5, 0, 1.5f});
    b.particle("smoke01", still({-60 + 10, 3, -12}));
    b.camera(cameraName(1), {{0, {60, 28, 170}}, {4, {70, 26, 175}}, {10, {110, 24, 170}}, {14, {160, 24, 165}}},
             {{0, {-80, 32, 0}}, {4, {-70, 30, 0}}, {10, {-10, 28, 0}}, {14, {90, 28, 0}}}, 1, 10000, 55);
    b.camera(cameraName(2), {{0, {-200, 60, -80}}, {14, {-150, 50, -80}}}, {{0, {-60, 20, 0}}, {14, {100, 20, 0}}}, 1,
             10000, 50);
    return b.finish();
}

// The opening view: a valley with a lake and a village, morning mist over the
// water and clouds above. Metres.
std::vector<uint8_t> start() {
    SceneBuilder b;
    palette(b, 0);
    Shape s;
    const float R = 26000;
    const V3 lake{300, 0, -200};
    auto ground = hills(2 * R, 1400, 2.6f);
    auto valley = [ground, lake](float x, float z) {
        float d = std::sqrt((x - lake.x) * (x - lake.x) + (z - lake.z) * (z - lake.z));
        float bowl = d < 400 ? -12 * (1 - d / 400) * (1 - d / 400) : 0;
        return ground(x, z) * std::min(1.0f, d / 3000) + bowl;
    };
    s.spreadTerrain(b.mat("grass"), lake.x, lake.z, R, 128, valley, 40);
    s.lathe(b.mat("water"), at(lake + V3{0, -3, 0}), {{260, 0}, {0, 0}}, 64, 60);
    // The village round the lake, its church on the far shore.
    for (int i = 0; i < 16; ++i) {
        float a = -1.2f + static_cast<float>(i) * 0.3f, r = 300 + 60 * hashNoise(51, i);
        float x = lake.x + r * std::cos(a), z = lake.z + r * std::sin(a);
        house(s, b, {x, valley(x, z) - 0.5f, z}, -a - kPi / 2, 10 + 4 * hashNoise(52, i), 8, 6 + 2 * hashNoise(53, i),
              i % 3 == 0);
    }
    V3 church{lake.x + 380 * std::cos(-1.5f), 0, lake.z + 380 * std::sin(-1.5f)};
    church.y = valley(church.x, church.z) - 0.5f;
    house(s, b, church, 1.5f, 22, 12, 10, false);
    Frame cf = yawed(church, 1.5f);
    s.box(b.mat("brick"), {cf.point({-15, 14, 0}), cf.x, cf.y, cf.z}, {4, 14, 4}, 2, 6);
    s.lathe(b.mat("metal"), {cf.point({-15, 28, 0}), cf.x, cf.y, cf.z}, {{5, 0}, {0, 16}}, 4, 10);
    s.box(b.mat("concrete"), yawed(lake + V3{-120, 1, 300}, 0.3f), {4, 1, 160}, 10, 20);  // road
    for (int i = 0; i < 90; ++i) {
        float a = 6.28f * hashNoise(54, i), r = 450 + 2500 * hashNoise(55, i) * hashNoise(57, i);
        float x = lake.x + r * std::cos(a), z = lake.z + r * std::sin(a);
        tree(s, b, {x, valley(x, z) - 1, z}, 12 + 10 * hashNoise(56, i), static_cast<uint32_t>(i));
    }
    b.mesh("Valley", s);
    skyDome(b, "sky", {0, 0, 0}, R * 0.98f);
    b.omni("Omni01", {4000, 5000, 3000}, {1, 0.9f, 0.8f});
    b.omni("Omni02", {-3000, 2000, -4000}, {0.35f, 0.4f, 0.55f});
    fills(b, 3, {{-2000, 400, 3000}}, {0.2f, 0.2f, 0.22f});
    b.particle("cloud1", still(lake + V3{-60, 25, 140}));  // mist the camera flies through
    b.particle("cloud2a", still({8000, 2800, -9500}));  // a bank over the far hills
    const float T = 32;
    b.camera(cameraName(1), {{0, {-1500, 300, 1500}}, {T, {-1300, 250, 1300}}}, {{0, lake}, {T, lake}}, 1, 60000, 55);
    b.camera(cameraName(2), {{0, {2000, 200, 800}}, {T, {1800, 180, 600}}}, {{0, lake}, {T, church}}, 1, 60000, 55);
    // The camera the part shows: the far hills and their clouds first, then
    // down over the village and the mist on the lake towards the church.
    b.camera(cameraName(3),
             {{0, {-350, 140, 650}}, {8, {-180, 100, 420}}, {16, {80, 55, 120}}, {24, {240, 32, -240}}, {T, {290, 24, -470}}},
             {{0, {3000, 600, -3500}}, {8, {1500, 80, -1800}}, {16, lake}, {24, church + V3{0, 15, 0}},
              {T, church + V3{0, 14, 0}}},
             1, 60000, 55);
    return b.finish();
}

// Through the goggles: a long tiled hall with columns and arches, chrome
// spheres floating over pedestals. Decimetres.
std::vector<uint8_t> goggle() {
    SceneBuilder b;
    palette(b, 0);
    const float W = 300, H = 140, D = 900;
    Shape s;
    for (int i = 0; i < 9; ++i) {
        float z = -D / 2 + 50 + 100 * static_cast<float>(i);
        for (float side : {-1.0f, 1.0f}) {
            V3 c{side * 110, 0, z};
            s.lathe(b.mat("concrete"), at(c), {{0, 0}, {12, 0}, {12, 4}, {8, 6}, {7, H - 12}, {11, H - 8}, {12, H}, {0, H}}, 24, 40);
        }
        // An arch across the hall between each pair of columns.
        s.surface(b.mat("tiles"), [=](float u, float v) {
            float a = kPi * u;
            return V3{-110 * std::cos(a), H - 40 + 38 * std::sin(a) + 2 * v, z - 5 + 10 * v};
        }, 24, 2, 6, 1);
        s.surface(b.mat("tiles"), [=](float u, float v) {
            float a = kPi * u;
            return V3{-110 * std::cos(a), H - 40 + 38 * std::sin(a), z + 5 - 10 * v};
        }, 24, 2, 6, 1, true);
        V3 p{0, 0, z};
        s.box(b.mat("wood"), at(p + V3{0, 15, 0}), {10, 15, 10}, 5, 20);
        s.ellipsoid(b.mat("chrome"), at(p + V3{0, 45, 0}), {10, 10, 10}, 16, 24, 1, 1);
    }
    s.box(b.mat("red"), at({0, 0.3f, 0}), {40, 0.3f, D / 2 - 20}, 20, 40);  // carpet runner
    b.mesh("Hall", s);
    b.mesh("Room", room(b, W, H, D, 0, "tiles", "floor", "ceiling", 10, 30));
    b.omni("Omni01", {0, 120, -200}, {0.8f, 0.75f, 0.7f});
    b.omni("Omni02", {0, 120, 200}, {0.5f, 0.55f, 0.65f});
    fills(b, 3, {{120, 100, -400}, {-120, 100, -100}, {120, 100, 100}, {-120, 100, 400}}, {0.18f, 0.18f, 0.2f});
    b.dummy("HallTarget", still({0, 0, 0}));
    b.spot("Spot01", {0, 135, 0}, "HallTarget", {0.5f, 0.5f, 0.5f}, 60);
    const float T = 33;
    b.camera(cameraName(1), {{0, {0, 60, 400}}, {T, {0, 60, 300}}}, {{0, {0, 40, 0}}, {T, {0, 40, 0}}}, 1, 3000, 55);
    b.camera(cameraName(2), {{0, {100, 100, 0}}, {T, {-100, 100, 0}}}, {{0, {0, 40, -200}}, {T, {0, 40, 200}}}, 1, 3000, 55);
    // The camera the part shows: weaving down the hall past the spheres.
    b.camera(cameraName(3),
             {{0, {0, 70, 420}}, {8, {50, 55, 220}}, {16, {-50, 65, 20}}, {24, {45, 55, -180}}, {T, {0, 80, -380}}},
             {{0, {0, 45, 250}}, {8, {0, 45, 50}}, {16, {0, 45, -150}}, {24, {0, 45, -350}}, {T, {0, 45, -450}}}, 1, 3000, 60);
    return b.finish();
}

// A roof top at night among the blocks of a city: parapet, vents, a water
// tank, a lift house; steam from a vent drifting over the roof. Decimetres.
std::vector<uint8_t> highhusslut() {
    SceneBuilder b;
    palette(b, 0, "highhusslutthimmel.jpg");
    Shape s;
    const float R = 6000, roofW = 220, roofD = 160;
    s.terrain(b.mat("concrete"), -R, -R, 2 * R, 2 * R, 40, 40, [](float, float) { return -600.0f; }, 200);
    s.box(b.mat("concrete"), at({0, -300, 0}), {roofW, 300, roofD}, 20, 60);  // the roof slab and building
    for (float side : {-1.0f, 1.0f}) {
        s.box(b.mat("brick"), at({0, 6, side * (roofD - 2)}), {roofW, 6, 2}, 10, 30);
        s.box(b.mat("brick"), at({side * (roofW - 2), 6, 0}), {2, 6, roofD}, 10, 30);
    }
    // Blocks all round: brick and concrete with rows of lit windows.
    for (int i = 0; i < 26; ++i) {
        float a = static_cast<float>(i) * 0.2417f * 2 * kPi / 1.5f, r = 600 + 1400 * hashNoise(61, i);
        float x = r * std::cos(a), z = r * std::sin(a), hgt = 150 + 500 * hashNoise(62, i);
        float bw = 80 + 80 * hashNoise(63, i), bd = 80 + 80 * hashNoise(64, i);
        s.box(b.mat(i % 2 ? "brick" : "concrete"), yawed({x, hgt / 2 - 600, z}, a), {bw, hgt / 2 + 600, bd}, 80, 60);
        Frame f = yawed({x, 0, z}, a);
        for (int row = 0; row < 6; ++row) {
            for (int col = 0; col < 4; ++col) {
                if (hashNoise(65 + i, row * 4 + col) < 0.4f) continue;
                V3 p = f.point({-bw * 0.7f + bw * 0.47f * static_cast<float>(col), hgt - 40 - 60 * static_cast<float>(row) - 30, bd + 0.5f});
                s.quad(b.mat("bulb"), p, f.x * 18, f.y * 22, 20, 20);
                V3 q = f.point({bw + 0.5f, hgt - 40 - 60 * static_cast<float>(row) - 30, -bd * 0.7f + bd * 0.47f * static_cast<float>(col)});
                s.quad(b.mat("bulb"), q, f.z * -18, f.y * 22, 20, 20);
            }
        }
    }
    // On the roof: lift house, water tank on legs, vents, chimneys, antenna.
    s.box(b.mat("brick"), at({-150, 25, -100}), {40, 25, 30}, 10, 30);
    s.box(b.mat("wood"), at({-150, 20, -69.5f}), {9, 20, 0.5f}, 6, 20);
    V3 tank{120, 0, -80};
    for (float sx : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 1.0f}) s.cylinder(b.mat("metal"), at(tank + V3{sx * 18, 0, sz * 18}), 1.5f, 40, 8, 20);
    }
    s.lathe(b.mat("grey"), at(tank + V3{0, 40, 0}), {{0, 0}, {26, 0}, {26, 45}, {20, 52}, {0, 55}}, 32, 30);
    V3 vent{60, 0, 60};
    s.box(b.mat("grey"), at(vent + V3{0, 12, 0}), {15, 12, 15}, 6, 20);
    s.cylinder(b.mat("metal"), at(vent + V3{0, 24, 0}), 6, 14, 20, 20);
    for (int i = 0; i < 3; ++i) s.box(b.mat("brick"), at({-40 + 60 * static_cast<float>(i), 18, 120}), {6, 18, 6}, 6, 20);
    s.cylinder(b.mat("metal"), at({-180, 50, -120}), 0.8f, 120, 6, 20);
    s.box(b.mat("metal"), at({-180, 150, -120}), {15, 0.6f, 0.6f}, 10, 20);
    s.box(b.mat("red"), at({-180, 171, -120}), {1.2f, 1.2f, 1.2f}, 4, 10);
    b.mesh("City", s);
    skyDome(b, "sky", {0, 0, 0}, R * 0.98f);
    // Omni01 and Omni03 are lit by the part; Omni02 is the city's glow.
    b.omni("Omni01", {0, 120, 40}, {1, 1, 1});
    b.omni("Omni02", {1500, 1500, -1000}, {0.4f, 0.42f, 0.55f});
    b.omni("Omni03", {-200, 200, 200}, {0.4f, 0.4f, 0.4f});
    fills(b, 4, {{300, 80, 300}, {-300, 100, -250}}, {0.3f, 0.27f, 0.22f});
    b.dummy("TankTarget", still(tank + V3{0, 50, 0}));
    b.spot("Spot01", {0, 60, 100}, "TankTarget", {0.55f, 0.5f, 0.4f}, 35);
    puffColumn(b, "enginesmoke", vent + V3{0, 46, 0}, 4, 14, {-4, 0, -2});
    b.particle("smoke03", still(vent + V3{-5, 40, -5}));
    const float T = 46;
    b.camera(cameraName(1), {{0, {150, 60, 150}}, {T, {100, 60, 150}}}, {{0, tank}, {T, tank}}, 1, 20000, 55);
    // The camera the part shows: a walk round the roof, ending on the skyline.
    b.camera(cameraName(2),
             {{0, {180, 35, 130}}, {10, {120, 30, 130}}, {20, {-20, 32, 110}}, {30, {-150, 38, 60}}, {38, {-170, 50, -20}},
              {T, {-160, 70, -60}}},
             {{0, vent + V3{0, 40, 0}}, {10, vent + V3{0, 45, 0}}, {20, tank + V3{0, 60, 0}}, {30, {0, 40, -400}},
              {38, {600, 150, -800}}, {T, {900, 250, -900}}},
             1, 20000, 55);
    return b.finish();
}

}  // namespace

std::vector<SceneMember> buildScenes() {
    return {
        {"trainscene.ksf", train()},         {"startscene3.ksf", start()}, {"kitchen.ksf", kitchen()},
        {"entertainment.ksf", entertainment()}, {"waspswarm.ksf", waspswarm()}, {"waspspray.ksf", waspspray()},
        {"waspflight.ksf", waspflight()},    {"goggle.ksf", goggle()},     {"gotosleep.ksf", gotosleep()},
        {"wakeup5.ksf", wakeup()},           {"work3.ksf", work()},        {"waspstart.ksf", waspstart()},
        {"highhusslut.ksf", highhusslut()},
    };
}

}  // namespace sampledata
