// AVI fixtures written with FFmpeg: a video of chosen size, frame rate, length
// and codec whose frames follow a pattern that tests can recognise, and damaged
// variants of any written file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testavi {

struct Rgb {
    uint8_t r, g, b;
};

struct Options {
    int width = 64;
    int height = 48;
    int frames = 10;
    int fpsNum = 25;           // frames a second = fpsNum / fpsDen
    int fpsDen = 1;
    std::string codec = "mpeg4";  // any FFmpeg video encoder: "mpeg4", "mjpeg", "rawvideo", "ffv1"
    int gop = 8;               // keyframe interval
};

// Colour of pixel (x, y), y from the top, in frame n.
using Pattern = std::function<Rgb(int frame, int x, int y)>;

// The default pattern: the frame number in green (16 + 8n), red on top and
// blue at the bottom half, so orientation, channel order and frame are visible.
Rgb frameColour(int frame, int x, int y, int height);
uint8_t greenOfFrame(int frame);

// Writes the AVI; false (with the reason in *why) when FFmpeg refuses.
bool writeAvi(const std::string& path, const Options& options, const Pattern& pattern = Pattern(),
              std::string* why = nullptr);

std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

enum class Damage {
    Truncated,       // cut in the middle of the movie data
    HeaderOnly,      // the RIFF headers and nothing of the movie
    HugeFrameSize,   // the stream format claims 65535 x 65535 pixels
    HugeLength,      // the headers claim 0x7FFFFFFF frames
    ZeroRate,        // the stream header's rate is 0
    GarbageFrames,   // every frame's bytes overwritten with noise
};

// The file's bytes with one kind of damage.
std::vector<uint8_t> damaged(const std::vector<uint8_t>& avi, Damage damage);

}  // namespace testavi
