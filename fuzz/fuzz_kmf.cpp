// Fuzz harness for the kmf mesh reader: any bytes either load into a mesh
// whose every face names stored positions, or into an empty mesh.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "extras/SimpleMesh.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    // A block of exactly the input's size, so reads past it are caught.
    char* block = static_cast<char*>(std::malloc(size ? size : 1));
    if (!block) return 0;
    if (size) std::memcpy(block, data, size);
    SimpleMesh* mesh = parseSimpleMesh(block, static_cast<int>(size));
    if (mesh) {
        for (int i = 0; i < 3 * mesh->faceCount; ++i) {
            const int p = mesh->positionIndices[i];
            if (p < 0 || p >= mesh->vertexCount) std::abort();
            volatile float x = mesh->positions[3 * p];
            (void)x;
        }
        for (int i = 0; i < 3 * mesh->vertexCount; ++i) {
            volatile float n = mesh->normals[i];
            (void)n;
        }
        delete mesh;
    }
    std::free(block);
    return 0;
}
