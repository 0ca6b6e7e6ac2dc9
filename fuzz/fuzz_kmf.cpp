// Fuzz harness for the kmf mesh reader: any bytes either load into a mesh
// whose every face names stored positions, or into an empty mesh. Whatever
// loaded is then drawn by the mesh drawer on an offscreen OpenGL context, so
// that an index the reader let through reaches the vertex array as it would
// in the program.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/GlApi.h"
#include "extras/SimpleMesh.h"
#include "extras/SphereMeshEffect.h"
#include "fuzz/FuzzSupport.h"
#include "tools/headless/GlHarness.h"

// The leak checker's record of dynamic TLS blocks is off: with this C library
// and the GL libraries loaded it can hold bogus bounds that crash the checker
// (the blocks are heap blocks it finds anyway).
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The drawer looks for its archive in the working folder: an empty one.
    fuzzsupport::enterWorkFolder("kmf", argc, argv);
    if (!testgl::ensureContext()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    // A block of exactly the input's size, so reads past it are caught.
    char* block = static_cast<char*>(std::malloc(size ? size : 1));
    if (!block) return 0;
    if (size) std::memcpy(block, data, size);
    SimpleMesh* mesh = parseSimpleMesh(block, static_cast<int>(size));
    if (!mesh) {
        std::free(block);
        return 0;
    }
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
    {
        SphereMeshEffect drawer;  // finds no archive: its own mesh is empty
        delete drawer.mesh;
        drawer.mesh = mesh;  // owned by the drawer from here
        drawer.drawMesh();
        glFinish();
    }
    std::free(block);
    glDisableClientState(GL_VERTEX_ARRAY);
    while (glGetError() != GL_NO_ERROR) {
    }
    return 0;
}
