// The JPEG library calls the program makes: initialise a properties record, read
// parameters or the whole image (from a file or from memory), free the record.
// Our own record holds only the fields the program sets and reads; decoding is
// done by libjpeg-turbo. Every call returns 0 on success and a nonzero code on
// failure; no error ends the process or leaves a call as an exception.
#pragma once

#include <cstdint>

namespace ijl {

// Read modes.
constexpr int kReadParamsFromFile = 0;
constexpr int kReadParamsFromMemory = 1;
constexpr int kReadImageFromFile = 2;
constexpr int kReadImageFromMemory = 3;

// Colour spaces, as the program writes them into the record.
constexpr int kColourRgb = 1;
constexpr int kColourYcbcr = 3;
constexpr int kColourGrey = 4;
constexpr int kColourOther = 255;

// Result codes.
constexpr int kOk = 0;
constexpr int kErrorNotInitialised = -1;
constexpr int kErrorBadArgument = -2;
constexpr int kErrorOpenFile = -3;
constexpr int kErrorDecode = -4;
constexpr int kErrorUnsupported = -5;

struct Properties {
    uint8_t* outputPixels = nullptr;  // caller's buffer: outputHeight rows of
                                      // outputWidth * outputChannels + outputPadding bytes
    int outputWidth = 0;
    int outputHeight = 0;              // positive: the top row is written first
    int outputPadding = 0;             // bytes after each output row
    int outputChannels = 0;            // 3 (R, G, B)
    int outputColour = 0;              // kColourRgb
    const char* jpegFileName = nullptr;  // for the file modes
    const uint8_t* jpegData = nullptr;   // for the memory modes
    int jpegSize = 0;                    // bytes at jpegData
    int jpegWidth = 0;                   // filled by a parameter read
    int jpegHeight = 0;
    int jpegChannels = 0;
    int jpegColour = 0;                  // the caller's statement of the JPEG's colour space

    int initialised = 0;  // set by initProperties, cleared by freeProperties
};

int initProperties(Properties* props);
int read(Properties* props, int mode);
int freeProperties(Properties* props);

}  // namespace ijl
