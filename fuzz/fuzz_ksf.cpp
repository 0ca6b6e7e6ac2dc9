// Scene::load on arbitrary bytes from a MemoryStream, on an offscreen OpenGL
// context, with a texture folder of JPEGs, masks, height maps and an AVI under
// the names the seed scenes use, so that material names go the whole way:
// texture manager lookup in both search folders, both JPEG decoders, the
// opacity merge, the normal-map builder and the video material. The scene is
// then updated and drawn at several times and camera choices so that its tracks
// run. Nothing may crash, hang, read out of bounds or allocate beyond what the
// input holds.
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
    std::vector<char> block(data, data + size);
    MemoryStream stream(block.data(), static_cast<int>(block.size()));
    {
        Scene scene;
        scene.load(&stream, block.data());
        // Frames before, inside and past the seeds' keys, a fraction, and a
        // camera index past the count (taken modulo the cameras).
        const struct {
            float frame;
            int camera;
        } steps[] = {{0.0f, 0}, {1.0f, 0}, {17.25f, 1}, {45.0f, 2}, {95.0f, 1}, {400.0f, 7}};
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
