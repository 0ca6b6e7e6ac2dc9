// Scene::load on arbitrary bytes from a MemoryStream, on an offscreen OpenGL
// context, with a texture folder of JPEGs, masks, height maps and an AVI under
// the names the seed scenes use, so that material names go the whole way:
// texture manager lookup in both search folders, both JPEG decoders, the
// opacity merge, the normal-map builder and the video material. The scene is
// then updated and drawn, into a small square of the surface, at a few times
// and camera choices so that its tracks run. Nothing may crash, hang, read out
// of bounds or allocate beyond what the input holds.
//
// Run it with -detect_leaks=0: the GL driver hands its blocks from one input to
// the next, so nearly every input ends with more allocations than frees, and
// libFuzzer then runs it again and scans the whole heap, several times the cost of
// the input. LeakSanitizer's check at exit still fails the run on a leak.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/ExtensionLoader.h"
#include "core/GlApi.h"
#include "fuzz/FuzzFixtures.h"
#include "fuzz/FuzzSupport.h"
#include "platform/win32/testcontrol.h"
#include "resources/Stream.h"
#include "resources/TextureManager.h"
#include "scene/Scene.h"
#include "tools/headless/GlHarness.h"

// The leak checker's record of dynamic TLS blocks is off: with this C library
// and the GL libraries loaded it can hold bogus bounds that crash the checker
// (the blocks are heap blocks it finds anyway).
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

namespace {

constexpr int kSide = 32;  // pixels on a side of the square drawn into

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string folder = fuzzsupport::enterWorkFolder("ksf", argc, argv);
    if (!fuzzfixtures::writeTextureFolder(folder)) std::abort();
    // Without a context GLU's mipmap builder would fail on a null glGetString.
    if (!testgl::ensureContext()) std::abort();
    g_extensionLoader.load();
    for (const char* dir : fuzzfixtures::kTextureFolders) g_textureManager.addSearchPath(dir);
    win32test::recordMessageBoxes(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    // Every draw goes through the whole pipeline, but onto a few pixels of the
    // surface: filling the whole surface on the software renderer costs tens of
    // milliseconds a frame and finds nothing more. The scissor box bounds the
    // particle systems' stencil clears too.
    glViewport(0, 0, kSide, kSide);
    glScissor(0, 0, kSide, kSide);
    glEnable(GL_SCISSOR_TEST);
    std::vector<char> block(data, data + size);
    MemoryStream stream(block.data(), static_cast<int>(block.size()));
    {
        Scene scene;
        scene.load(&stream, block.data());
        // The first frame and the next (a video frame decoded, then one
        // read forward), a fraction between keys, and a frame past the seeds'
        // keys with a camera index past the count (taken modulo the cameras).
        // Each step costs a video frame and a particle pass.
        const struct {
            float frame;
            int camera;
        } steps[] = {{0.0f, 0}, {1.0f, 0}, {17.25f, 1}, {400.0f, 7}};
        for (const auto& step : steps) {
            scene.cameraIndex = step.camera;
            scene.update(step.frame);
            scene.draw();
        }
    }
    win32test::takeMessageBoxes();
    while (glGetError() != GL_NO_ERROR) {
    }
    return 0;
}
