// RGBA pictures decoded with libjpeg. libjpeg's errors come back to the loader
// as a failure through its error handler (never as an exit of the process), and
// its own messages are kept silent: the loader prints only its two diagnostics.
// A header claiming a picture no texture can have, or one the file's coded
// data cannot hold, is damage found before the pixel block is allocated.
#include "resources/RgbaImage.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>

#include "core/GlApi.h"
#include "platform/crt/DataFile.h"
#include "platform/ijl/JpegBounds.h"
#include "platform/ijl/JpegErrors.h"

namespace {

enum DecodeResult { kDecoded, kDamaged, kNotRgb, kNoMemory };

// The largest side a texture can have: GL's maximum while a context is
// current (both users of these pictures upload them at their own size), else
// only the bounds on the data limit it.
int64_t largestTextureSide() {
    GLint most = 0;
    if (glGetString(GL_VERSION)) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);  // only with a current context
    return most > 0 ? most : INT64_MAX;
}

// The picture in the header is one that a texture can have and that the
// file's coded data can hold. What the check reads of the file ahead of the
// stdio source is read again by it: the file is put back where it was.
bool headerSizeOk(const jpeg_decompress_struct& cinfo, FILE* file) {
    const int64_t limit = largestTextureSide();
    if (cinfo.image_width > limit || cinfo.image_height > limit) return false;
    const long at = std::ftell(file);
    if (at < 0) return false;
    const bool fits = ijl::pictureFitsInData(
        cinfo, [file](uint8_t* buffer, size_t size) { return std::fread(buffer, 1, size, file); });
    return std::fseek(file, at, SEEK_SET) == 0 && fits;
}

}  // namespace

// Only plain data lives in this frame across setjmp; the picture goes into *image.
// Declared here so that it may reach the private allocation.
struct RgbaImageDecoder {
    static DecodeResult decode(FILE* file, RgbaImage* image) {
        jpeg_decompress_struct cinfo;
        ijl::StrictErrors errors;
        cinfo.err = ijl::strictErrors(&errors);
        if (setjmp(errors.jump)) {
            jpeg_destroy_decompress(&cinfo);
            return kDamaged;
        }
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, file);
        jpeg_read_header(&cinfo, TRUE);
        image->imageWidth = static_cast<int>(cinfo.image_width);
        image->imageHeight = static_cast<int>(cinfo.image_height);
        if (cinfo.num_components != 3) {
            jpeg_destroy_decompress(&cinfo);
            return kNotRgb;
        }
        if (!headerSizeOk(cinfo, file)) {
            jpeg_destroy_decompress(&cinfo);
            return kDamaged;
        }
        if (!image->allocate(image->imageWidth, image->imageHeight)) {
            jpeg_destroy_decompress(&cinfo);
            return kNoMemory;
        }
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        const JDIMENSION width = cinfo.output_width;
        // Pool memory: released by jpeg_destroy_decompress on every path.
        JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, width * 3, 1);
        while (cinfo.output_scanline < cinfo.output_height) {
            const size_t y = cinfo.output_scanline;
            if (jpeg_read_scanlines(&cinfo, row, 1) != 1) {
                jpeg_destroy_decompress(&cinfo);
                return kDamaged;
            }
            const uint8_t* src = row[0];
            uint8_t* dst = image->pixels + y * width * 4;
            for (JDIMENSION x = 0; x < width; ++x, src += 3, dst += 4) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 255;
            }
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        return kDecoded;
    }
};

RgbaImage::RgbaImage(int width, int height, int v) : value(v) {
    if (allocate(width, height)) {
        imageWidth = width;
        imageHeight = height;
        valid = 1;
    }
}

RgbaImage::~RgbaImage() { delete[] allocation; }

size_t RgbaImage::pixelBytes() const {
    if (!pixels || imageWidth <= 0 || imageHeight <= 0) return 0;
    return static_cast<size_t>(imageWidth) * 4 * static_cast<size_t>(imageHeight);
}

bool RgbaImage::allocate(int width, int height) {
    delete[] allocation;
    allocation = nullptr;
    pixels = nullptr;
    if (width < 0 || height < 0) return false;
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    if (w != 0 && h > (SIZE_MAX - 32) / 4 / w) return false;
    allocation = new (std::nothrow) uint8_t[w * 4 * h + 32];
    if (!allocation) return false;
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(allocation) & ~static_cast<uintptr_t>(31)) + 32;
    pixels = allocation + (aligned - reinterpret_cast<uintptr_t>(allocation));
    return true;
}

void RgbaImage::reset() {
    imageWidth = 0;
    imageHeight = 0;
    valid = 0;
    userData = 0;
}

int RgbaImage::load(const char* path, int format) {
    reset();
    if (format == 2) return 0;
    valid = 1;
    if (format != 1) return 1;

    FILE* file = crt::openDataFile(path, "rb");
    if (!file) {
        std::printf("Can't open file: %s \n", path ? path : "");
        valid = 0;
        return 0;
    }
    DecodeResult result = RgbaImageDecoder::decode(file, this);
    std::fclose(file);
    if (result == kNotRgb) std::printf("image bitdepth != 24bit, exiting");
    if (result != kDecoded) {
        valid = 0;
        return 0;
    }
    return 1;
}

void RgbaImage::clear() {
    if (size_t n = pixelBytes()) std::memset(pixels, 0, n);
}

void RgbaImage::fillWhite() {
    if (size_t n = pixelBytes()) std::memset(pixels, 0xFF, n);
}

RgbaImage* RgbaImage::clone() const {
    RgbaImage* copy = new (std::nothrow) RgbaImage(imageWidth, imageHeight, value);
    if (copy && copy->pixels && pixels) std::memcpy(copy->pixels, pixels, pixelBytes());
    return copy;
}

int RgbaImage::copyPixelsTo(RgbaImage& other) const {
    if (other.width() != width() || other.height() != height()) return 0;
    if (size_t n = pixelBytes()) {
        if (!other.pixels) return 0;
        std::memcpy(other.pixels, pixels, n);
    }
    return 1;
}

int RgbaImage::setValue(int v) {
    value = v < 1 ? 1 : (v > 255 ? 255 : v);
    return 1;
}

int RgbaImage::setUserData(int v) {
    if (!valid) return 0;
    userData = v;
    return 1;
}
