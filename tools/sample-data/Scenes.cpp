// The scenes of the synthetic data set: animated surfaces, cameras, lights and
// particle systems named as the scene parts look them up.
#include "tools/sample-data/Scenes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/KsfWriter.h"
#include "tools/sample-data/Common.h"

namespace sampledata {
namespace {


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

}  // namespace

std::vector<SceneMember> buildScenes() {
    std::vector<SceneMember> out;
    for (const SceneSpec& s : scenes()) out.push_back({s.member, buildScene(s)});
    return out;
}

}  // namespace sampledata
