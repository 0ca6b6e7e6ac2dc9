// Scene::load on arbitrary bytes from a MemoryStream, then one update and draw of
// whatever was built. Nothing may crash, hang, read out of bounds or allocate
// beyond what the input holds.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/win32/testcontrol.h"
#include "resources/Stream.h"
#include "scene/Scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Map names from the input look for textures and videos: in an empty folder.
    char folder[] = "/tmp/zz_fuzz_ksf_XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) {
        std::abort();
    }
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
        scene.update(1.0f);
        scene.draw();
    }
    win32test::takeMessageBoxes();
    return 0;
}
