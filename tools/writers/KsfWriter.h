// Writer of ksf scene files for tests, benchmarks and the sample data: every
// node kind, keyframe tracks, materials and particle nodes, laid out exactly as
// the reader expects, plus the raw pieces that broken variants are made from.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ksf {

// Key flag bits: which TCB parameters are stored.
constexpr uint16_t kTension = 0x01, kContinuity = 0x02, kBias = 0x04, kEaseTo = 0x08, kEaseFrom = 0x10;

struct Key {
    uint32_t frame = 0;
    uint16_t flags = 0;
    float tension = 0, continuity = 0, bias = 0, easeTo = 0, easeFrom = 0;
    std::array<float, 4> value{};  // position/scale x y z; rotation angle, axis; float: value[0]
};
using Track = std::vector<Key>;

Key vectorKey(uint32_t frame, float x, float y, float z);
Key rotationKey(uint32_t frame, float angle, float ax, float ay, float az);
Key floatKey(uint32_t frame, float v);

// 3x4 row-major: rotation rows with the translation in the fourth column.
using Matrix = std::array<float, 12>;
Matrix identity(float tx = 0, float ty = 0, float tz = 0);

struct Head {
    uint32_t id = 0;
    uint32_t parentId = 0xFFFFFFFFu;  // -1: the root
    std::string name;
    std::string parentName = "KV_ROOT";
};

struct Animation {
    bool keyed = true;
    Track position;
    Track rotation;
    Track scale{vectorKey(0, 1, 1, 1)};
    // Sub-chunk ids in file order (exactly three are read).
    std::vector<uint16_t> order{0x100, 0x101, 0x102};
    std::vector<Matrix> baked;  // used when keyed is false
};

struct Group {
    uint32_t materialIndex = 0;
    std::vector<float> positions;  // 9 per triangle
    std::vector<float> normals;    // 9 per triangle
    std::vector<float> texCoords;  // 6 per triangle; empty: no texture coordinates
};

struct Mesh {
    Head head;
    Matrix pivot = identity();
    Animation animation;
    std::array<float, 3> boxCentre{0, 0, 0};
    std::array<float, 9> boxAxes{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<float, 3> halfExtents{1, 1, 1};
    float sphereRadius = 1.0f;
    std::array<float, 3> sphereCentre{0, 0, 0};
    std::vector<Group> groups;
};

struct Material {
    std::string name;
    uint32_t twoSided = 0;
    uint16_t flags = 0;
    std::array<float, 3> colour1{0.1f, 0.1f, 0.1f};
    std::array<float, 3> diffuse{0.8f, 0.8f, 0.8f};
    std::array<float, 3> colour3{1, 1, 1};
    float shininess = 0.2f;
    float specularLevel = 0.5f;
    float opacity = 1.0f;
    uint16_t reserved = 0;
    uint16_t twoSidedAlpha = 0;
    std::string colourMap, opacityMap, normalMap, map8, map20;  // written as the flags ask
    uint16_t chunkId = 1;  // 1 or 5
};

// A material of the given map flags (2 colour, 4 opacity, 8 and 0x20 sphere
// maps, 0x10 normal map) whose colour map is `colour` and whose every other
// map is `second`.
Material materialWithMaps(const char* name, uint16_t flags, const char* colour, const char* second);

struct Camera {
    uint32_t id = 0;
    uint32_t parentId = 0xFFFFFFFFu;
    std::string name;
    std::string parentName = "KV_ROOT";
    std::string targetName;
    Matrix pivot = identity();
    Track position;
    Track roll;
    std::array<float, 3> defaultPosition{0, 0, 10};
    std::array<float, 3> target{0, 0, 0};
    float zNear = 1.0f, zFar = 1000.0f, fov = 45.0f;
};

struct Light {
    Head head;
    uint32_t type = 0;  // 1: spot light with a target
    Matrix pivot = identity();
    Track position;
    std::array<float, 3> colour{1, 1, 1};
    bool hasRange = false;
    float rangeStart = 0, rangeEnd = 0;
    float cutOff = 45.0f, secondSpotValue = 0.0f;
    std::string targetName;
};

struct Particle {
    Head head;  // the name is the particle type name
    Matrix pivot = identity();
    Track position;
    std::array<float, 3> emitterVector{0, 1, 0};
    float emitterValue = 0.0f;
};

// Little-endian byte sink with chunk framing.
class Bytes {
public:
    void u8(uint8_t v) { data.push_back(v); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void f32(float v);
    void floats(const float* v, size_t n);
    void string32(const std::string& s);
    void string8(const std::string& s);
    void matrix(const Matrix& m);  // rotation rows, then translation
    // Opens a chunk (id and a length patched by end()); returns its start.
    size_t begin(uint16_t id);
    void end(size_t start);
    std::vector<uint8_t> data;
};

class Writer {
public:
    explicit Writer(uint32_t frameRate = 30, uint32_t headerWord = 0x0300);

    void mesh(const Mesh& m);
    void material(const Material& m);
    void camera(const Camera& c);
    void light(const Light& l);
    void dummy(const Head& h, const Matrix& pivot = identity(), const Animation& a = Animation());
    void axis(const Head& h, const Animation& a = Animation());
    void particle(const Particle& p);
    void raw(uint16_t id, const std::vector<uint8_t>& body);  // any chunk, framed

    // The file with its end offset set to its length.
    std::vector<uint8_t> finish() const;

    Bytes out;

private:
    void animation(const Animation& a);
    void trackBody(const Track& t, int valueFloats);
};

// A flat grid of cells x cells quads (2 triangles each) of the given size in the
// x-y plane at height z, normals (0, 0, 1), texture coordinates over the grid.
Group gridGroup(int cells, float size, float z, uint32_t materialIndex);

}  // namespace ksf
