// A 32-bit picture in memory: width x height pixels of R, G, B, A, top row
// first, rows without padding, in a block aligned to 32 bytes. Its loader
// decodes a JPEG file with libjpeg and sets alpha to 255.
#pragma once

#include <cstddef>
#include <cstdint>

class RgbaImage {
public:
    RgbaImage() = default;
    // Allocates the block (pixels left as they are); valid when it was allocated.
    RgbaImage(int width, int height, int value);
    RgbaImage(const RgbaImage&) = delete;
    RgbaImage& operator=(const RgbaImage&) = delete;
    virtual ~RgbaImage();

    // Format 1 decodes the JPEG data file at path: 1 on success. Format 2: 0.
    // Any other format: 1 with an empty, valid image.
    int load(const char* path, int format);

    int width() const { return valid ? imageWidth : 0; }
    int height() const { return valid ? imageHeight : 0; }
    int isValid() const { return valid; }
    // Width, height, valid and userData become 0; the block stays.
    void reset();

    void clear();      // every pixel 0
    void fillWhite();  // every pixel 0xFFFFFFFF
    RgbaImage* clone() const;  // caller owns the copy
    int copyPixelsTo(RgbaImage& other) const;  // 1 when the sizes match
    int setValue(int v);                       // v limited to 1 ... 255; returns 1
    int getUserData() const { return valid ? userData : 0; }
    int setUserData(int v);                    // 1 when valid

    int value = 0;  // only clone reads it
    int userData = 0;
    int imageWidth = 0;   // pixels; kept from the header when the load then fails
    int imageHeight = 0;
    uint8_t* allocation = nullptr;  // owned: width * 4 * height + 32 bytes
    uint8_t* pixels = nullptr;      // 32-byte aligned, 1 to 32 bytes into the block
    int valid = 0;

private:
    friend struct RgbaImageDecoder;
    // Replaces the block with one for width x height pixels; false without memory.
    bool allocate(int width, int height);
    size_t pixelBytes() const;
};
