// The kmf reader. The file is three counted sections without header or
// padding: V, then V positions and V normals (3 floats each); T, then T texture
// coordinates (3 floats); F, then F faces (3 position and 3 texture-coordinate
// indices, int32). All fields little-endian.
#include "extras/SimpleMesh.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "resources/DataArchive.h"
#include "resources/LittleEndian.h"
#include "resources/Stream.h"

namespace {

constexpr int64_t kCountBytes = 4;
constexpr int64_t kVertexRecordBytes = 12;     // one position or one normal
constexpr int64_t kTexcoordRecordBytes = 12;
constexpr int64_t kFaceRecordBytes = 24;

// Reads the stream strictly in file order; every read is checked against the
// bytes that remain in the block.
class KmfReader {
public:
    KmfReader(char* buffer, int size) : stream(buffer, size), handle(buffer), size(size) {}

    int64_t remaining() { return static_cast<int64_t>(size) - stream.tell(handle); }

    bool readInt(int32_t* out) {
        unsigned char bytes[4];
        if (stream.read(bytes, 4, 1, handle) != 1) return false;
        *out = le::i32(bytes);
        return true;
    }

    bool readFloats(float out[3]) {
        unsigned char bytes[12];
        if (stream.read(bytes, 4, 3, handle) != 3) return false;
        for (int c = 0; c < 3; ++c) out[c] = le::f32(bytes + 4 * c);
        return true;
    }

    bool readInts(int out[3]) {
        unsigned char bytes[12];
        if (stream.read(bytes, 4, 3, handle) != 3) return false;
        for (int c = 0; c < 3; ++c) out[c] = le::i32(bytes + 4 * c);
        return true;
    }

    // A count is sound when it is not negative and its records fit in the
    // bytes left, less `reserved` bytes that later sections need at least.
    bool readCount(int32_t* count, int64_t recordBytes, int64_t reserved) {
        if (!readInt(count)) return false;
        return *count >= 0 && *count * recordBytes <= remaining() - reserved;
    }

private:
    MemoryStream stream;
    void* handle;
    int size;
};

bool inRange(const int idx[3], int count) {
    for (int c = 0; c < 3; ++c)
        if (idx[c] < 0 || idx[c] >= count) return false;
    return true;
}

// Fills mesh from the block; false (mesh partly filled) on any damage.
bool readMesh(SimpleMesh* mesh, char* buffer, int size) {
    KmfReader in(buffer, size);
    int32_t v = 0;
    // After the vertices come at least the two remaining counts.
    if (!in.readCount(&v, 2 * kVertexRecordBytes, 2 * kCountBytes)) return false;
    mesh->positions = new (std::nothrow) float[3 * static_cast<size_t>(v)];
    if (!mesh->positions) return false;
    mesh->vertexCount = v;
    float rec[3];
    for (int i = 0; i < v; ++i) {
        if (!in.readFloats(rec)) return false;
        mesh->setPosition(i, rec[0], rec[1], rec[2]);
    }
    mesh->normals = new (std::nothrow) float[3 * static_cast<size_t>(v)];
    if (!mesh->normals) return false;
    for (int i = 0; i < v; ++i) {
        if (!in.readFloats(rec)) return false;
        mesh->setNormal(i, rec[0], rec[1], rec[2]);
    }

    int32_t t = 0;
    if (!in.readCount(&t, kTexcoordRecordBytes, kCountBytes)) return false;
    mesh->texcoords = new (std::nothrow) float[3 * static_cast<size_t>(t)];
    if (!mesh->texcoords) return false;
    for (int i = 0; i < t; ++i) {
        if (!in.readFloats(rec)) return false;
        mesh->setTexcoord(i, rec[0], rec[1], rec[2]);
    }

    int32_t f = 0;
    if (!in.readCount(&f, kFaceRecordBytes, 0)) return false;
    mesh->positionIndices = new (std::nothrow) int[3 * static_cast<size_t>(f)];
    mesh->texcoordIndices = new (std::nothrow) int[3 * static_cast<size_t>(f)];
    if (!mesh->positionIndices || !mesh->texcoordIndices) return false;
    mesh->faceCount = f;
    int idx[3];
    for (int i = 0; i < f; ++i) {
        // The drawing hands position indices to OpenGL as array elements, so
        // each must name a stored position.
        if (!in.readInts(idx) || !inRange(idx, v)) return false;
        mesh->setPositionIndices(i, idx[0], idx[1], idx[2]);
        // Texture-coordinate indices are kept as stored: nothing draws them, and
        // a file without texture coordinates (T = 0) still has its faces.
        if (!in.readInts(idx)) return false;
        mesh->setTexcoordIndices(i, idx[0], idx[1], idx[2]);
    }
    return true;
}

void makeEmpty(SimpleMesh* mesh) {
    delete[] mesh->positions;
    delete[] mesh->texcoords;
    delete[] mesh->positionIndices;
    delete[] mesh->texcoordIndices;
    delete[] mesh->normals;
    mesh->positions = mesh->texcoords = mesh->normals = nullptr;
    mesh->positionIndices = mesh->texcoordIndices = nullptr;
    mesh->faceCount = 0;
    mesh->vertexCount = 0;
}

}  // namespace

SimpleMesh::~SimpleMesh() {
    delete[] positions;
    delete[] texcoords;
    delete[] positionIndices;
    delete[] texcoordIndices;
    delete[] normals;
}

void SimpleMesh::setPosition(int i, float x, float y, float z) {
    positions[3 * i] = x;
    positions[3 * i + 1] = y;
    positions[3 * i + 2] = z;
}

void SimpleMesh::setNormal(int i, float x, float y, float z) {
    normals[3 * i] = x;
    normals[3 * i + 1] = y;
    normals[3 * i + 2] = z;
}

void SimpleMesh::setTexcoord(int i, float u, float v, float w) {
    texcoords[3 * i] = u;
    texcoords[3 * i + 1] = v;
    texcoords[3 * i + 2] = w;
}

void SimpleMesh::setPositionIndices(int face, int a, int b, int c) {
    positionIndices[3 * face] = a;
    positionIndices[3 * face + 1] = b;
    positionIndices[3 * face + 2] = c;
}

void SimpleMesh::setTexcoordIndices(int face, int a, int b, int c) {
    texcoordIndices[3 * face] = a;
    texcoordIndices[3 * face + 1] = b;
    texcoordIndices[3 * face + 2] = c;
}

SimpleMesh* parseSimpleMesh(char* buffer, int size) {
    SimpleMesh* mesh = new (std::nothrow) SimpleMesh();
    if (!mesh) return nullptr;
    if (buffer && size > 0 && !readMesh(mesh, buffer, size)) makeEmpty(mesh);
    return mesh;
}

SimpleMesh* loadSimpleMesh(std::string name) {
    char* buffer = nullptr;
    int size = 0;
    // A member that cannot be read leaves buffer null: nothing to parse.
    g_dataArchive.readFile(name, &buffer, &size);
    SimpleMesh* mesh = parseSimpleMesh(buffer, size);
    std::free(buffer);
    return mesh;
}
