// Both JPEG paths on arbitrary bytes: the JPEG library stand-in from memory, and
// RgbaImage from a data file. Neither may crash, hang or read out of bounds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "resources/IjlImage.h"
#include "resources/RgbaImage.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::enterWorkFolder("jpeg", argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    IjlImage ijl;
    ijl.loadFromMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), 0);

    if (FILE* f = std::fopen("input.jpg", "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        RgbaImage rgba;
        rgba.load("input.jpg", 1);
    }
    return 0;
}
