// Fixture writer for kmf mesh files (three counted sections: vertices with
// positions and normals, texture coordinates, faces; little-endian), and the
// damaged variants that a reader must turn away.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testkmf {

using Bytes = std::vector<unsigned char>;

struct Mesh {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;  // written in place of missing ones: (0, 0, 0)
    std::vector<std::array<float, 3>> texcoords;
    std::vector<std::array<int32_t, 6>> faces;  // three position, then three texcoord indices
};

// The file for the mesh, exactly 12 + 24 V + 12 T + 24 F bytes.
Bytes write(const Mesh& mesh);

// A closed octahedron of radius r around the origin: 6 vertices, 8 faces, 3 texcoords.
Mesh octahedron(float r = 1.0f);

enum class Damage {
    NegativeVertexCount,
    NegativeTexcoordCount,
    NegativeFaceCount,
    HugeVertexCount,        // 0x7fffffff vertices
    HugeFaceCount,          // 0x7fffffff faces
    VertexCountPastEnd,     // one vertex more than the bytes hold
    TruncatedInFaces,       // the last byte cut off
    TruncatedInCounts,      // cut inside the texture-coordinate count
    PositionIndexTooLarge,  // a position index equal to V
    PositionIndexNegative,
    TexcoordIndexTooLarge,  // a texcoord index equal to T
};

// The file for the mesh (which needs at least one face) with one kind of damage.
Bytes damaged(const Mesh& mesh, Damage damage);

// Offsets of the three counts in the file of a mesh.
size_t texcoordCountOffset(const Mesh& mesh);
size_t faceCountOffset(const Mesh& mesh);

}  // namespace testkmf
