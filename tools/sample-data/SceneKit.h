// Building blocks of the sample scenes: simple shapes (boxes, surfaces of
// revolution, spheres, terrains) gathered per material into meshes, and a
// builder that writes materials, meshes, lights, cameras and particle nodes
// of one scene file in scene axes (y up), converting keys to the file's axes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/writers/KsfWriter.h"

namespace sampledata {

struct V3 {
    float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 cross(V3 a, V3 b);
float length(V3 a);
V3 normalized(V3 a);

// A right-handed frame: local (a, b, c) lands at o + x a + y b + z c.
struct Frame {
    V3 o, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    V3 point(V3 p) const { return o + x * p.x + y * p.y + z * p.z; }
    V3 dir(V3 d) const { return x * d.x + y * d.y + z * d.z; }
};
Frame at(V3 o);
Frame yawed(V3 o, float angle);  // turned about +y by angle (radians)
// The frame whose local +y points along axis (used for lying cylinders).
Frame along(V3 o, V3 axis);

// The geometry of one mesh, a triangle group per material index.
class Shape {
public:
    using Surface = std::function<V3(float u, float v)>;

    // A parametric patch over [0,1]^2, nu x nv cells; front faces are seen
    // from the side of dP/du x dP/dv (the other side when inward is set).
    // Texture coordinates run over (0..tu, 0..tv).
    void surface(uint32_t material, const Surface& f, int nu, int nv, float tu, float tv, bool inward = false);
    // A flat rectangle o + U s + V t, cells of about cell units, one texture
    // repeat per tile units.
    void quad(uint32_t material, V3 o, V3 U, V3 V, float cell, float tile);
    // A box of half size h in frame f, faces outward (inward for rooms).
    void box(uint32_t material, const Frame& f, V3 h, float cell, float tile, bool inward = false);
    // A surface of revolution about the frame's y axis through the (radius,
    // height) points of profile; each segment is its own ring of faces.
    void lathe(uint32_t material, const Frame& f, const std::vector<std::pair<float, float>>& profile, int segments,
               float tile);
    // A smooth surface of revolution: radius and height as functions of u.
    void smoothLathe(uint32_t material, const Frame& f, const std::function<std::pair<float, float>(float)>& profile,
                     int rings, int segments, float tu, float tv, bool inward = false);
    // An ellipsoid with the given radii (inward for sky domes).
    void ellipsoid(uint32_t material, const Frame& f, V3 radii, int rings, int segments, float tu, float tv,
                   bool inward = false);
    // A closed cylinder from local y = 0 to y = height.
    void cylinder(uint32_t material, const Frame& f, float radius, float height, int segments, float tile);
    // A height field over [x0, x0 + sx] x [z0, z0 + sz] facing up.
    void terrain(uint32_t material, float x0, float z0, float sx, float sz, int cx, int cz,
                 const std::function<float(float, float)>& height, float tile);
    // A height field of cells x cells over the square of half size r about
    // (cx, cz), its cells finest at the centre and widening outwards; texture
    // coordinates follow the ground, one repeat per tile units.
    void spreadTerrain(uint32_t material, float cx, float cz, float r, int cells,
                       const std::function<float(float, float)>& height, float tile);
    // Appends another shape's groups.
    void add(const Shape& other);
    // Appends one group (by its material index).
    void add(const ksf::Group& group);

    int triangles() const;
    const std::map<uint32_t, ksf::Group>& groups() const { return groups_; }

private:
    std::map<uint32_t, ksf::Group> groups_;
};

// A timed point in scene axes: seconds and position; a tension of 1 makes
// the path come to rest there (no overshoot around a pause).
struct Waypoint {
    float seconds;
    V3 p;
    float tension = 0;
};

class SceneBuilder {
public:
    SceneBuilder();

    // Materials come first in the file; the index is what groups name.
    uint32_t material(const ksf::Material& m);
    uint32_t mat(const std::string& name) const;  // index by name (must exist)

    // A mesh at rest whose geometry is given in world units.
    void mesh(const std::string& name, const Shape& shape);
    // A mesh moved along a path, turned about +y to the given headings (one
    // per waypoint, radians; empty: no turn). Returns its node id.
    uint32_t movingMesh(const std::string& name, const Shape& shape, const std::vector<Waypoint>& path,
                        const std::vector<float>& headings = {}, uint32_t parent = 0xFFFFFFFFu);
    // A plain node moved along a path; returns its id.
    uint32_t dummy(const std::string& name, const std::vector<Waypoint>& path);
    // A camera on a path looking at a target node that follows its own path.
    void camera(const std::string& name, const std::vector<Waypoint>& eye, const std::vector<Waypoint>& target,
                float zNear, float zFar, float fov);
    void omni(const std::string& name, V3 p, V3 colour);
    void spot(const std::string& name, V3 p, const std::string& target, V3 colour, float cutOff);
    // A particle node of the given type name at a path, under parent.
    void particle(const std::string& type, const std::vector<Waypoint>& path, uint32_t parent = 0xFFFFFFFFu);

    int triangles() const { return triangles_; }
    std::vector<uint8_t> finish() const { return writer_.finish(); }

private:
    ksf::Mesh meshRecord(const std::string& name, const Shape& shape, uint32_t parent);

    ksf::Writer writer_;
    uint32_t nextId_ = 100;
    int triangles_ = 0;
    std::vector<std::string> materials_;
};

// Keys of a path in the file's axes.
ksf::Track pathKeys(const std::vector<Waypoint>& path);

}  // namespace sampledata
