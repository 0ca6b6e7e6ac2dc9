// Writes MP3 files with libmp3lame, for tests and the sample data set: whole
// signals in one call, or long ones block by block.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

struct lame_global_struct;

namespace testmp3 {

class Mp3Writer {
public:
    Mp3Writer() = default;
    ~Mp3Writer();
    Mp3Writer(const Mp3Writer&) = delete;
    Mp3Writer& operator=(const Mp3Writer&) = delete;

    // Starts the file at `path`: channels 1 or 2, constant bit rate in kbit/s.
    bool open(const std::string& path, int sampleRate, int channels, int kbps = 128);
    // Encodes `frames` interleaved frames of samples in [-1, 1].
    bool write(const float* interleaved, size_t frames);
    // Flushes the encoder, writes the stream's info frame and closes the file.
    bool finish();

private:
    bool writeBytes(const unsigned char* bytes, size_t count);
    void close();

    lame_global_struct* lame_ = nullptr;
    std::FILE* file_ = nullptr;
    int channels_ = 0;
    bool failed_ = false;
    std::vector<unsigned char> out_;
};

// The whole signal in one go.
bool writeMp3(const std::string& path, const std::vector<float>& interleaved, int sampleRate, int channels,
              int kbps = 128);

// A sine of `frequency` Hz and `amplitude`, identical in every channel.
std::vector<float> sineWave(double frequency, double amplitude, int sampleRate, int channels, size_t frames);

}  // namespace testmp3
