// Decoding through the JPEG library: parameters first, then the whole image into
// a buffer sized from them. The library's parameter read has already refused a
// picture its data cannot hold or no picture may have; any other size is kept,
// since the mipmapped texture load scales a picture to what the GL takes. The
// library's record is freed on every path once it was initialised.
#include "resources/IjlImage.h"

#include <cstdint>
#include <new>

#include "platform/crt/DataFile.h"
#include "platform/ijl/ijl.h"

namespace {

int colourOf(int jpegChannels) {
    if (jpegChannels == 1) return ijl::kColourGrey;
    if (jpegChannels == 3) return ijl::kColourYcbcr;
    return ijl::kColourOther;
}

// Steps shared by both sources once the record says where the JPEG is.
int decodeInto(IjlImage* image, ijl::Properties* props, int paramsMode, int imageMode, int mode) {
    if (ijl::read(props, paramsMode) != ijl::kOk) {
        ijl::freeProperties(props);
        return 0;
    }
    image->width = props->jpegWidth;
    image->height = props->jpegHeight;
    image->channels = 3;

    const size_t perPixel = mode == 1 ? 4 : 3;
    const size_t w = image->width > 0 ? static_cast<size_t>(image->width) : 0;
    const size_t h = image->height > 0 ? static_cast<size_t>(image->height) : 0;
    if (w != 0 && h > SIZE_MAX / w / perPixel) {
        ijl::freeProperties(props);
        return 0;
    }
    const size_t bytes = w * h * perPixel;
    delete[] image->pixels;
    image->pixels = new (std::nothrow) uint8_t[bytes > 0 ? bytes : 1];
    if (!image->pixels) {
        ijl::freeProperties(props);
        return 0;
    }

    props->outputPixels = image->pixels;
    props->outputWidth = image->width;
    props->outputHeight = image->height;
    props->outputPadding = mode == 1 ? 1 : 0;
    props->outputChannels = 3;
    props->outputColour = ijl::kColourRgb;
    props->jpegColour = colourOf(props->jpegChannels);
    if (props->jpegColour == ijl::kColourOther) props->outputColour = ijl::kColourOther;

    if (ijl::read(props, imageMode) != ijl::kOk) {
        ijl::freeProperties(props);
        return 0;
    }
    ijl::freeProperties(props);
    return 1;
}

}  // namespace

IjlImage::~IjlImage() { delete[] pixels; }

int IjlImage::loadFromMemory(const char* data, int size, int mode) {
    ijl::Properties props{};
    if (ijl::initProperties(&props) != ijl::kOk) return 0;
    props.jpegData = reinterpret_cast<const uint8_t*>(data);
    props.jpegSize = size;
    return decodeInto(this, &props, ijl::kReadParamsFromMemory, ijl::kReadImageFromMemory, mode);
}

int IjlImage::readSizeFromMemory(const char* data, int size) {
    ijl::Properties props{};
    if (ijl::initProperties(&props) != ijl::kOk) return 0;
    props.jpegData = reinterpret_cast<const uint8_t*>(data);
    props.jpegSize = size;
    const int result = ijl::read(&props, ijl::kReadParamsFromMemory);
    ijl::freeProperties(&props);
    if (result != ijl::kOk) return 0;
    width = props.jpegWidth;
    height = props.jpegHeight;
    return 1;
}

int IjlImage::loadFromFile(std::string name, int mode) {
    std::string path;
    if (!crt::resolveDataPath(name.c_str(), &path)) return 0;
    ijl::Properties props{};
    if (ijl::initProperties(&props) != ijl::kOk) return 0;
    props.jpegFileName = path.c_str();
    return decodeInto(this, &props, ijl::kReadParamsFromFile, ijl::kReadImageFromFile, mode);
}
