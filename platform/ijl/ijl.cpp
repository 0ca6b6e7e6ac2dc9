// The JPEG library's initialise, read and free over libjpeg-turbo. A picture is
// "damaged" when libjpeg reports an error, or when its data ends before the
// picture does (at the end of the file or at a marker: libjpeg would fill the
// rest with grey and only warn), or when its header claims a picture that the
// coded data after it (up to its end-of-image marker) cannot hold, or more
// pixels than any picture may have. libjpeg's own messages are kept silent.
#include "platform/ijl/ijl.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "platform/crt/DataFile.h"
#include "platform/ijl/JpegBounds.h"
#include "platform/ijl/JpegErrors.h"
#include "platform/ijl/testcontrol.h"

namespace ijl {

namespace {

bool g_recordingReads = false;
std::vector<int> g_reads;

// The caller's output fields must describe what this stand-in writes: the
// picture at its own size as R, G, B rows, top row first.
bool outputSupported(const Properties& p, const jpeg_decompress_struct& cinfo) {
    return p.outputPixels != nullptr && p.outputWidth == static_cast<int>(cinfo.image_width) &&
           p.outputHeight == static_cast<int>(cinfo.image_height) && p.outputPadding >= 0 &&
           p.outputChannels == 3 && p.outputColour == kColourRgb && p.jpegColour != kColourOther &&
           (cinfo.num_components == 1 || cinfo.num_components == 3);
}

// Only plain data lives in this frame across setjmp: the decoder state is
// reached through pointers and the results go into *props.
int decode(const uint8_t* data, size_t size, Properties* props, bool wholeImage) {
    jpeg_decompress_struct cinfo;
    ijl::StrictErrors errors;
    cinfo.err = ijl::strictErrors(&errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return kErrorDecode;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // A header whose picture the rest of the data cannot hold is damage, found
    // here so that no caller sizes a buffer from it.
    if (!pictureFitsInData(cinfo)) {
        jpeg_destroy_decompress(&cinfo);
        return kErrorDecode;
    }
    if (!wholeImage) {
        props->jpegWidth = static_cast<int>(cinfo.image_width);
        props->jpegHeight = static_cast<int>(cinfo.image_height);
        props->jpegChannels = cinfo.num_components;
        jpeg_destroy_decompress(&cinfo);
        return kOk;
    }
    if (!outputSupported(*props, cinfo)) {
        jpeg_destroy_decompress(&cinfo);
        return kErrorUnsupported;
    }
    cinfo.out_color_space = JCS_RGB;  // grey pictures arrive as R = G = B
    jpeg_start_decompress(&cinfo);
    const size_t stride = static_cast<size_t>(cinfo.output_width) * 3 + static_cast<size_t>(props->outputPadding);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = props->outputPixels + static_cast<size_t>(cinfo.output_scanline) * stride;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            jpeg_destroy_decompress(&cinfo);
            return kErrorDecode;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return kOk;
}

bool readFile(const char* name, std::vector<uint8_t>* bytes) {
    if (!name) return false;
    FILE* f = crt::openRegularFile(name);
    if (!f) return false;
    bool ok = true;
    try {
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
        ok = !std::ferror(f);
    } catch (...) {
        ok = false;  // no memory for the file
    }
    std::fclose(f);
    return ok;
}

}  // namespace

int initProperties(Properties* props) {
    if (!props) return kErrorBadArgument;
    props->initialised = 1;
    return kOk;
}

int read(Properties* props, int mode) {
    if (!props) return kErrorBadArgument;
    if (!props->initialised) return kErrorNotInitialised;
    if (g_recordingReads) g_reads.push_back(mode);
    bool wholeImage = mode == kReadImageFromFile || mode == kReadImageFromMemory;
    switch (mode) {
    case kReadParamsFromMemory:
    case kReadImageFromMemory:
        if (!props->jpegData || props->jpegSize <= 0) return kErrorBadArgument;
        return decode(props->jpegData, static_cast<size_t>(props->jpegSize), props, wholeImage);
    case kReadParamsFromFile:
    case kReadImageFromFile: {
        std::vector<uint8_t> bytes;
        if (!readFile(props->jpegFileName, &bytes)) return kErrorOpenFile;
        if (bytes.empty()) return kErrorDecode;
        return decode(bytes.data(), bytes.size(), props, wholeImage);
    }
    default:
        return kErrorBadArgument;
    }
}

int freeProperties(Properties* props) {
    if (!props) return kErrorBadArgument;
    props->initialised = 0;
    return kOk;
}

}  // namespace ijl

namespace ijltest {

void recordReads(bool on) {
    ijl::g_recordingReads = on;
    if (!on) ijl::g_reads.clear();
}

std::vector<int> takeReads() {
    std::vector<int> reads;
    reads.swap(ijl::g_reads);
    return reads;
}

}  // namespace ijltest
