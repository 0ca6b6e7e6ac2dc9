// kmf files for tests: written field by field in little-endian order.
#include "tools/writers/KmfWriter.h"

#include <cstring>

namespace testkmf {

namespace {

// Appends the 4 bytes least significant first.
void putU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void putI32(Bytes& out, int32_t v) { putU32(out, static_cast<uint32_t>(v)); }

// memcpy copies the float's bit pattern without aliasing problems.
void putF32(Bytes& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    putU32(out, v);
}

// Overwrites 4 existing bytes in place, so at + 4 must not exceed the size.
void setI32(Bytes& out, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i));
}

}  // namespace

// A 4-byte count followed by 24 bytes per vertex (3 position and 3 normal floats). The octahedron
// gives 4 + 144 = 148.
size_t texcoordCountOffset(const Mesh& mesh) { return 4 + 24 * mesh.positions.size(); }

// Adds the 4-byte texcoord count and 12 bytes per texcoord. The octahedron gives 148 + 4 + 36 =
// 188.
size_t faceCountOffset(const Mesh& mesh) { return texcoordCountOffset(mesh) + 4 + 12 * mesh.texcoords.size(); }

Bytes write(const Mesh& mesh) {
    Bytes out;
    putI32(out, static_cast<int32_t>(mesh.positions.size()));
    for (const auto& p : mesh.positions)
        for (float c : p) putF32(out, c);
    // One normal is written per position; missing normals become zeros and surplus normals are
    // dropped.
    for (size_t i = 0; i < mesh.positions.size(); ++i)
        for (int c = 0; c < 3; ++c) putF32(out, i < mesh.normals.size() ? mesh.normals[i][c] : 0.0f);
    putI32(out, static_cast<int32_t>(mesh.texcoords.size()));
    for (const auto& t : mesh.texcoords)
        for (float c : t) putF32(out, c);
    putI32(out, static_cast<int32_t>(mesh.faces.size()));
    for (const auto& f : mesh.faces)
        for (int32_t i : f) putI32(out, i);
    return out;
}

Mesh octahedron(float r) {
    Mesh m;
    m.positions = {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
    // Each vertex lies on an axis at distance r, so dividing by r gives its unit outward normal.
    for (const auto& p : m.positions) m.normals.push_back({p[0] / r, p[1] / r, p[2] / r});
    m.texcoords = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Counter-clockwise seen from outside.
    const int tri[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                           {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    // Every face uses texcoords 0, 1, 2.
    for (const auto& t : tri) m.faces.push_back({t[0], t[1], t[2], 0, 1, 2});
    return m;
}

Bytes damaged(const Mesh& mesh, Damage damage) {
    Bytes out = write(mesh);
    const size_t tOff = texcoordCountOffset(mesh);
    const size_t fOff = faceCountOffset(mesh);
    // The last face's six indices occupy the final 24 bytes.
    const size_t lastFace = out.size() - 24;
    switch (damage) {
        case Damage::NegativeVertexCount: setI32(out, 0, -1); break;
        case Damage::NegativeTexcoordCount: setI32(out, tOff, -3); break;
        case Damage::NegativeFaceCount: setI32(out, fOff, -1); break;
        case Damage::HugeVertexCount: setI32(out, 0, 0x7fffffff); break;
        case Damage::HugeFaceCount: setI32(out, fOff, 0x7fffffff); break;
        case Damage::VertexCountPastEnd: {
            // The extra vertex's 24 bytes would need the whole rest and more.
            const int32_t v = static_cast<int32_t>(mesh.positions.size());
            // Counts how many 24-byte vertices the bytes after the 12 bytes of counts could hold.
            // The octahedron has 384 bytes, giving (384 - 12) / 24 = 15, so the count becomes 16.
            const int32_t fits = static_cast<int32_t>((out.size() - 12) / 24);
            setI32(out, 0, (fits > v ? fits : v) + 1);
            break;
        }
        case Damage::TruncatedInFaces: out.pop_back(); break;
        // Leaves only 2 of the texcoord count's 4 bytes.
        case Damage::TruncatedInCounts: out.resize(tOff + 2); break;
        case Damage::PositionIndexTooLarge:
            // +4 is the face's second position index.
            setI32(out, lastFace + 4, static_cast<int32_t>(mesh.positions.size()));
            break;
        case Damage::PositionIndexNegative: setI32(out, lastFace, -1); break;
        case Damage::TexcoordIndexTooLarge:
            // +20 is the face's third texcoord index.
            setI32(out, lastFace + 20, static_cast<int32_t>(mesh.texcoords.size()));
            break;
    }
    return out;
}

}  // namespace testkmf
