// A JPEG picture decoded through the JPEG library into 24-bit R, G, B rows,
// top row first, rows without padding. Used for every plain texture.
#pragma once

#include <cstdint>
#include <string>

class IjlImage {
public:
    IjlImage() = default;
    IjlImage(const IjlImage&) = delete;
    IjlImage& operator=(const IjlImage&) = delete;
    virtual ~IjlImage();

    // 1 with the picture decoded into pixels, else 0. Mode 0: width * 3 bytes a
    // row; mode 1: width * 3 + 1 bytes a row in a block of width * height * 4.
    int loadFromMemory(const char* data, int size, int mode);
    // The same from a data file by name.
    int loadFromFile(std::string name, int mode);
    // 1 with width and height read from the JPEG's header, nothing decoded,
    // else 0: the library's parameter read alone, which turns away the pictures
    // a load refuses before decoding.
    int readSizeFromMemory(const char* data, int size);

    int width = 0;     // pixels
    int height = 0;    // pixels
    int channels = 0;  // 3 once a load got past the header
    uint8_t* pixels = nullptr;  // owned (new[]); kept after a failed load until the next load
};
