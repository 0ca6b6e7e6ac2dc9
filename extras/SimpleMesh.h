// One indexed triangle mesh of a kmf file: positions, per-vertex normals,
// texture coordinates and faces that index positions and texture coordinates
// separately, and the loader that reads one from the data archive.
#pragma once

#include <string>

class SimpleMesh {
public:
    SimpleMesh() = default;
    SimpleMesh(const SimpleMesh&) = delete;
    SimpleMesh& operator=(const SimpleMesh&) = delete;
    // Deletes positions, texcoords, positionIndices, texcoordIndices, normals.
    virtual ~SimpleMesh();

    // Fill one record each; the index is not checked.
    void setPosition(int i, float x, float y, float z);
    void setNormal(int i, float x, float y, float z);
    void setTexcoord(int i, float u, float v, float w);
    void setPositionIndices(int face, int a, int b, int c);
    void setTexcoordIndices(int face, int a, int b, int c);

    float* positions = nullptr;       // vertexCount triples (x, y, z)
    float* texcoords = nullptr;       // one triple per texture coordinate of the file
    int* positionIndices = nullptr;   // faceCount triples, each in [0, vertexCount)
    int* texcoordIndices = nullptr;   // faceCount triples, as stored: not checked against the
                                      // texture coordinates, so never used to index them
    float* normals = nullptr;         // vertexCount triples
    int faceCount = 0;
    int vertexCount = 0;
};

// Reads the archive member `name` (g_dataArchive) into a new mesh the caller
// owns. A member that cannot be read, or whose counts, sizes or position indices
// do not fit its bytes, gives an empty mesh: null arrays and zero counts.
SimpleMesh* loadSimpleMesh(std::string name);

// The parse behind loadSimpleMesh, over a block of size bytes in memory.
SimpleMesh* parseSimpleMesh(char* buffer, int size);
