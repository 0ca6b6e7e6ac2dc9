// Shapes and the scene-file builder of the sample scenes.
#include "tools/sample-data/SceneKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/sample-data/Common.h"

namespace sampledata {

V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
V3 normalized(V3 a) {
    float l = length(a);
    // A zero-length vector yields +y rather than dividing by zero, so a degenerate axis or normal
    // still gives a usable unit direction.
    return l > 0 ? a * (1.0f / l) : V3{0, 1, 0};
}

// Only the origin moves; the axes keep their default unit x, y and z.
Frame at(V3 o) {
    Frame f;
    f.o = o;
    return f;
}

// Worked example: an angle of pi/2 gives x = (0, 0, -1) and z = (1, 0, 0), so local +x points
// along scene -z; y stays up.
Frame yawed(V3 o, float angle) {
    Frame f;
    f.o = o;
    f.x = {std::cos(angle), 0, -std::sin(angle)};
    f.z = {std::sin(angle), 0, std::cos(angle)};
    return f;
}

Frame along(V3 o, V3 axis) {
    Frame f;
    f.o = o;
    f.y = normalized(axis);
    // The helper axis is z unless the new y is nearly parallel to it (|y.z| >= 0.9), when x is
    // used instead, so the cross product below never vanishes. For axis (1, 0, 0) this gives x =
    // (0, -1, 0) and z = (0, 0, 1).
    V3 ref = std::fabs(f.y.z) < 0.9f ? V3{0, 0, 1} : V3{1, 0, 0};
    f.x = normalized(cross(f.y, ref));
    f.z = cross(f.x, f.y);
    return f;
}

// Samples f on an (nu + 1) x (nv + 1) grid stored row by row (index i * cols + j), then emits two
// unindexed triangles per cell. Each vertex appends 3 position floats, 3 normal floats and 2
// texture floats to the material's group, so calls that share a material accumulate in one group.
void Shape::surface(uint32_t material, const Surface& f, int nu, int nv, float tu, float tv, bool inward) {
    nu = std::max(1, nu);
    nv = std::max(1, nv);
    const int cols = nv + 1;
    std::vector<V3> p(static_cast<size_t>((nu + 1) * cols)), n(p.size());
    const float e = 1e-3f;
    for (int i = 0; i <= nu; ++i) {
        for (int j = 0; j <= nv; ++j) {
            float u = static_cast<float>(i) / static_cast<float>(nu);
            float v = static_cast<float>(j) / static_cast<float>(nv);
            size_t k = static_cast<size_t>(i * cols + j);
            p[k] = f(u, v);
            // The normal from the two tangents; nudged inside the patch where
            // a tangent vanishes (the poles of a sphere, the centre of a cap).
            V3 normal{};
            // First tries the exact u; if the normal is too short, clamps u into [shift, 1 -
            // shift] to move off an edge row. Only u is nudged, because the degenerate rows of the
            // shapes here (poles, cap centres, the profile axis) lie at u = 0 or u = 1.
            for (float shift : {0.0f, 2e-3f, 1e-2f}) {
                float uu = std::min(1.0f - shift, std::max(shift, u));
                // Central differences of step e, clamped to one-sided differences at the patch
                // edges.
                V3 du = f(std::min(1.0f, uu + e), v) - f(std::max(0.0f, uu - e), v);
                V3 dv = f(uu, std::min(1.0f, v + e)) - f(uu, std::max(0.0f, v - e));
                normal = cross(du, dv);
                // The threshold is relative to the tangent lengths, so a large shape's nearly
                // parallel tangents still count as degenerate.
                if (length(normal) > 1e-12f * (1.0f + length(du) * length(dv)) && length(normal) > 0) break;
            }
            normal = normalized(normal);
            n[k] = inward ? normal * -1.0f : normal;
        }
    }
    // operator[] creates the group on first use; materialIndex is set every time so a fresh group
    // names its material.
    ksf::Group& g = groups_[material];
    g.materialIndex = material;
    auto vertex = [&](int i, int j) {
        size_t k = static_cast<size_t>(i * cols + j);
        g.positions.insert(g.positions.end(), {p[k].x, p[k].y, p[k].z});
        g.normals.insert(g.normals.end(), {n[k].x, n[k].y, n[k].z});
        g.texCoords.insert(g.texCoords.end(), {static_cast<float>(i) / static_cast<float>(nu) * tu,
                                               static_cast<float>(j) / static_cast<float>(nv) * tv});
    };
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            // The demo takes clockwise triangles as front faces.
            if (inward) {
                vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1);
                vertex(i, j), vertex(i + 1, j + 1), vertex(i, j + 1);
            } else {
                vertex(i, j), vertex(i + 1, j + 1), vertex(i + 1, j);
                vertex(i, j), vertex(i, j + 1), vertex(i + 1, j + 1);
            }
        }
    }
}

void Shape::quad(uint32_t material, V3 o, V3 U, V3 V, float cell, float tile) {
    const float lu = length(U), lv = length(V);
    // Cell counts are rounded and never below one. For example, |U| = 420 with cell 12 gives 35
    // cells, and tile 30 gives 14 texture repeats.
    int nu = std::max(1, static_cast<int>(std::lround(lu / cell)));
    int nv = std::max(1, static_cast<int>(std::lround(lv / cell)));
    surface(material, [=](float u, float v) { return o + U * u + V * v; }, nu, nv, lu / tile, lv / tile);
}

void Shape::box(uint32_t material, const Frame& f, V3 h, float cell, float tile, bool inward) {
    const V3 ax[3] = {f.x, f.y, f.z};
    const float hs[3] = {h.x, h.y, h.z};
    // (normal axis, U axis, V axis) with U x V along the normal.
    const int faces[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    for (int a = 0; a < 3; ++a) {
        for (float sign : {1.0f, -1.0f}) {
            int ua = faces[a][sign > 0 ? 0 : 1], va = faces[a][sign > 0 ? 1 : 0];
            V3 U = ax[ua] * (2 * hs[ua]), V = ax[va] * (2 * hs[va]);
            // o is the face's corner: the face centre minus half of U and V.
            V3 o = f.o + ax[a] * (sign * hs[a]) - U * 0.5f - V * 0.5f;
            const float lu = length(U), lv = length(V);
            int nu = std::max(1, static_cast<int>(std::lround(lu / cell)));
            int nv = std::max(1, static_cast<int>(std::lround(lv / cell)));
            surface(material, [=](float u, float v) { return o + U * u + V * v; }, nu, nv, lu / tile, lv / tile,
                    inward);
        }
    }
}

// Each pair of neighbouring profile points becomes a one-row band around the axis. A profile with
// fewer than two points emits nothing. The repeats around are set by the largest radius, so every
// band shares one texture scale around the axis.
void Shape::lathe(uint32_t material, const Frame& f, const std::vector<std::pair<float, float>>& profile,
                  int segments, float tile) {
    float rmax = 0;
    for (const auto& pr : profile) rmax = std::max(rmax, pr.first);
    const float around = 2 * kPi * rmax / tile;
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const float r0 = profile[k].first, y0 = profile[k].second;
        const float r1 = profile[k + 1].first, y1 = profile[k + 1].second;
        const float len = std::hypot(r1 - r0, y1 - y0);
        // A zero-length segment, such as a repeated profile point, would only give degenerate
        // triangles, so it is skipped.
        if (len <= 0) continue;
        surface(
            material,
            [=](float u, float v) {
                float r = r0 + (r1 - r0) * u, y = y0 + (y1 - y0) * u, a = 2 * kPi * v;
                return f.point({r * std::cos(a), y, r * std::sin(a)});
            },
            1, segments, len / tile, around);
    }
}

void Shape::smoothLathe(uint32_t material, const Frame& f,
                        const std::function<std::pair<float, float>(float)>& profile, int rings, int segments, float tu,
                        float tv, bool inward) {
    surface(
        material,
        [=](float u, float v) {
            std::pair<float, float> ry = profile(u);
            float a = 2 * kPi * v;
            return f.point({ry.first * std::cos(a), ry.second, ry.first * std::sin(a)});
        },
        rings, segments, tu, tv, inward);
}

void Shape::ellipsoid(uint32_t material, const Frame& f, V3 radii, int rings, int segments, float tu, float tv,
                      bool inward) {
    surface(
        material,
        [=](float u, float v) {
            // phi runs from -pi/2 at u = 0 (bottom pole) to +pi/2 at u = 1 (top pole). Both pole
            // rows collapse to points, which is where surface nudges u to find a normal.
            float phi = kPi * u - kPi / 2, a = 2 * kPi * v;
            return f.point(
                {radii.x * std::cos(phi) * std::cos(a), radii.y * std::sin(phi), radii.z * std::cos(phi) * std::sin(a)});
        },
        rings, segments, tu, tv, inward);
}

void Shape::cylinder(uint32_t material, const Frame& f, float radius, float height, int segments, float tile) {
    // The profile runs from the axis out, up and back in, giving a bottom cap, the side and a top
    // cap in one lathe.
    lathe(material, f, {{0, 0}, {radius, 0}, {radius, height}, {0, height}}, segments, tile);
}

void Shape::terrain(uint32_t material, float x0, float z0, float sx, float sz, int cx, int cz,
                    const std::function<float(float, float)>& height, float tile) {
    surface(
        material,
        [=](float u, float v) {
            // u runs along z and v along x, so dP/du x dP/dv = z x x = +y and the front faces look
            // up.
            float x = x0 + sx * v, z = z0 + sz * u;
            return V3{x, height(x, z), z};
        },
        cz, cx, sz / tile, sx / tile);
}

void Shape::spreadTerrain(uint32_t material, float cx, float cz, float r, int cells,
                          const std::function<float(float, float)>& height, float tile) {
    const size_t first = groups_[material].positions.size();
    // spread maps t in [0, 1] to [-1, 1], with a slope of 0.3 at the centre and 3.4 at the edges.
    // For example, t = 0.75 gives 0.5 * 0.575 = 0.2875, so the inner half of the rows covers under
    // a third of the half size.
    auto spread = [](float t) {
        float s = 2 * t - 1;
        return s * (0.15f + 0.85f * std::fabs(s));
    };
    surface(
        material,
        [=](float u, float v) {
            float x = cx + r * spread(v), z = cz + r * spread(u);
            return V3{x, height(x, z), z};
        },
        cells, cells, 1, 1);
    ksf::Group& g = groups_[material];
    // Rewrites only the vertices this call added, from first onwards. Position index i maps to
    // texture index i / 3 * 2 because each vertex has 3 position floats and 2 texture floats. Each
    // vertex gets (x / tile, z / tile), so the texture follows the ground regardless of cell size.
    for (size_t i = first, t = first / 3 * 2; i + 2 < g.positions.size(); i += 3, t += 2) {
        g.texCoords[t] = g.positions[i] / tile;
        g.texCoords[t + 1] = g.positions[i + 2] / tile;
    }
}

void Shape::add(const Shape& other) {
    for (const auto& kv : other.groups_) {
        ksf::Group& g = groups_[kv.first];
        g.materialIndex = kv.first;
        // Groups are matched by material index and appended in place; existing vertices are not
        // merged.
        g.positions.insert(g.positions.end(), kv.second.positions.begin(), kv.second.positions.end());
        g.normals.insert(g.normals.end(), kv.second.normals.begin(), kv.second.normals.end());
        g.texCoords.insert(g.texCoords.end(), kv.second.texCoords.begin(), kv.second.texCoords.end());
    }
}

void Shape::add(const ksf::Group& group) {
    ksf::Group& g = groups_[group.materialIndex];
    g.materialIndex = group.materialIndex;
    g.positions.insert(g.positions.end(), group.positions.begin(), group.positions.end());
    g.normals.insert(g.normals.end(), group.normals.begin(), group.normals.end());
    g.texCoords.insert(g.texCoords.end(), group.texCoords.begin(), group.texCoords.end());
}

int Shape::triangles() const {
    size_t n = 0;
    // Nine floats per triangle: three vertices of x, y and z.
    for (const auto& kv : groups_) n += kv.second.positions.size() / 9;
    return static_cast<int>(n);
}

ksf::Track pathKeys(const std::vector<Waypoint>& path) {
    ksf::Track t;
    for (const Waypoint& w : path) {
        // Scene (x, y, z) is stored as (-x, z, y).
        ksf::Key k = ksf::vectorKey(static_cast<uint32_t>(std::lround(w.seconds * 30)), -w.p.x, w.p.z, w.p.y);
        if (w.tension != 0) {
            k.flags |= ksf::kTension;
            k.tension = w.tension;
        }
        t.push_back(k);
    }
    return t;
}

SceneBuilder::SceneBuilder() = default;

// Indices follow the order of the calls and match the order in which the writer received the
// materials.
uint32_t SceneBuilder::material(const ksf::Material& m) {
    writer_.material(m);
    materials_.push_back(m.name);
    return static_cast<uint32_t>(materials_.size() - 1);
}

// Linear search that returns the first match when names repeat. An unknown name ends the process
// rather than writing a scene with a wrong index.
uint32_t SceneBuilder::mat(const std::string& name) const {
    for (size_t i = 0; i < materials_.size(); ++i) {
        if (materials_[i] == name) return static_cast<uint32_t>(i);
    }
    std::fprintf(stderr, "sample scene names an unknown material: %s\n", name.c_str());
    std::abort();
}

ksf::Mesh SceneBuilder::meshRecord(const std::string& name, const Shape& shape, uint32_t parent) {
    ksf::Mesh m;
    // Meshes, dummies, cameras, lights and particles all draw their ids from the same counter,
    // which starts at 100.
    m.head = {nextId_++, parent, name, "KV_ROOT"};
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (const auto& kv : shape.groups()) {
        m.groups.push_back(kv.second);
        const std::vector<float>& p = kv.second.positions;
        for (size_t i = 0; i + 2 < p.size(); i += 3) {
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[i + static_cast<size_t>(k)]);
                hi[k] = std::max(hi[k], p[i + static_cast<size_t>(k)]);
            }
        }
    }
    float r2 = 0;
    for (int k = 0; k < 3; ++k) {
        // An empty shape leaves lo above hi; both are then zeroed so the bounds sit at the origin.
        if (lo[k] > hi[k]) lo[k] = hi[k] = 0;
        m.boxCentre[static_cast<size_t>(k)] = m.sphereCentre[static_cast<size_t>(k)] = 0.5f * (lo[k] + hi[k]);
        // Half extents are at least 0.01. The sphere radius is the length of the half-extent
        // vector, so the sphere encloses the box. For example, half extents (3, 4, 0.01) give a
        // radius of about 5.
        m.halfExtents[static_cast<size_t>(k)] = std::max(0.01f, 0.5f * (hi[k] - lo[k]));
        r2 += m.halfExtents[static_cast<size_t>(k)] * m.halfExtents[static_cast<size_t>(k)];
    }
    m.sphereRadius = std::sqrt(r2);
    triangles_ += shape.triangles();
    return m;
}

void SceneBuilder::mesh(const std::string& name, const Shape& shape) {
    ksf::Mesh m = meshRecord(name, shape, 0xFFFFFFFFu);
    // Geometry is already in world units, so the single position key is zero, with a zero turn
    // about z.
    m.animation.position = {ksf::vectorKey(0, 0, 0, 0)};
    m.animation.rotation = {ksf::rotationKey(0, 0, 0, 0, 1)};
    writer_.mesh(m);
}

uint32_t SceneBuilder::movingMesh(const std::string& name, const Shape& shape, const std::vector<Waypoint>& path,
                                  const std::vector<float>& headings, uint32_t parent) {
    ksf::Mesh m = meshRecord(name, shape, parent);
    m.animation.position = pathKeys(path);
    // Each rotation key turns on from the one before it; a turn of a about
    // scene +y is stored as -a about the file's z axis.
    float previous = 0;
    // Keys hold differences between headings. For example, headings 0.5 and 1.2 give angles -0.5
    // and -0.7. Only min(headings, path) keys are written.
    for (size_t i = 0; i < headings.size() && i < path.size(); ++i) {
        m.animation.rotation.push_back(ksf::rotationKey(static_cast<uint32_t>(std::lround(path[i].seconds * 30)),
                                                        -(headings[i] - previous), 0, 0, 1));
        previous = headings[i];
    }
    // With no headings, a single zero-turn key keeps the rotation track from being empty.
    if (m.animation.rotation.empty()) m.animation.rotation = {ksf::rotationKey(0, 0, 0, 0, 1)};
    writer_.mesh(m);
    return m.head.id;
}

uint32_t SceneBuilder::dummy(const std::string& name, const std::vector<Waypoint>& path) {
    ksf::Head h{nextId_++, 0xFFFFFFFFu, name, "KV_ROOT"};
    ksf::Animation a;
    a.position = pathKeys(path);
    a.rotation = {ksf::rotationKey(0, 0, 0, 0, 1)};
    writer_.dummy(h, ksf::identity(), a);
    return h.id;
}

void SceneBuilder::camera(const std::string& name, const std::vector<Waypoint>& eye,
                          const std::vector<Waypoint>& target, float zNear, float zFar, float fov) {
    // The target dummy is written first, so it takes the lower id. Both eye and target must be
    // non-empty because their first waypoints are read.
    const std::string targetName = name + ".Target";
    dummy(targetName, target);
    ksf::Camera c;
    c.id = nextId_++;
    c.name = name;
    c.targetName = targetName;
    c.position = pathKeys(eye);
    c.roll = {ksf::floatKey(0, 0)};
    // Taken from the first waypoints as given in scene axes, without the axis swap that pathKeys
    // applies.
    c.defaultPosition = {eye.front().p.x, eye.front().p.y, eye.front().p.z};
    c.target = {target.front().p.x, target.front().p.y, target.front().p.z};
    c.zNear = zNear;
    c.zFar = zFar;
    c.fov = fov;
    writer_.camera(c);
}

void SceneBuilder::omni(const std::string& name, V3 p, V3 colour) {
    ksf::Light l;
    l.head = {nextId_++, 0xFFFFFFFFu, name, "KV_ROOT"};
    // A single key at frame 0, so the light stays still.
    l.position = pathKeys({{0, p}});
    l.colour = {colour.x, colour.y, colour.z};
    writer_.light(l);
}

void SceneBuilder::spot(const std::string& name, V3 p, const std::string& target, V3 colour, float cutOff) {
    ksf::Light l;
    l.head = {nextId_++, 0xFFFFFFFFu, name, "KV_ROOT"};
    l.type = 1;
    l.position = pathKeys({{0, p}});
    l.colour = {colour.x, colour.y, colour.z};
    l.cutOff = cutOff;
    // The second spot value is 80% of the cut-off. For example, 60 gives 48.
    l.secondSpotValue = cutOff * 0.8f;
    l.targetName = target;
    writer_.light(l);
}

void SceneBuilder::particle(const std::string& type, const std::vector<Waypoint>& path, uint32_t parent) {
    ksf::Particle p;
    // The type string is also the node's name; each scene names its particle nodes by type.
    p.head = {nextId_++, parent, type, "KV_ROOT"};
    p.position = pathKeys(path);
    p.emitterVector = {0, 1, 0};
    p.emitterValue = 1.0f;
    writer_.particle(p);
}

}  // namespace sampledata
