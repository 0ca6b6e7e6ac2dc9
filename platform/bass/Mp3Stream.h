// One MP3 file decoded as it plays: libmpg123 reads the file a block at a time
// and hands out 32-bit float stereo frames, converted to the output rate by an
// SDL audio stream when the file's rate differs. Not synchronised: its owner
// guards it against the audio thread.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

struct mpg123_handle_struct;
struct _SDL_AudioStream;

namespace bass {

class Mp3Stream {
public:
    static constexpr int kChannels = 2;

    // A stream over `file` (taken over and closed by the stream), producing
    // frames at outputRate. Null when the file holds no decodable MPEG audio
    // frame (empty, truncated before its first frame, or not MPEG audio).
    static std::unique_ptr<Mp3Stream> open(FILE* file, int outputRate);
    ~Mp3Stream();
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    // Back to the first frame of the file. False when the file cannot be read again.
    bool rewind();
    // Writes up to `frames` interleaved stereo frames to out and returns how many;
    // fewer than asked only once the stream has ended (end of file, or data the
    // decoder cannot go on from).
    size_t render(float* out, size_t frames);
    bool ended() const { return ended_; }
    int fileRate() const { return fileRate_; }
    int outputRate() const { return outputRate_; }

private:
    Mp3Stream(FILE* file, mpg123_handle_struct* decoder, int outputRate);
    bool decodeFirstFrame();
    bool makeConverter();
    // Decodes the next block into decoded_; false at the end of the stream.
    bool decodeBlock();

    FILE* file_;
    mpg123_handle_struct* decoder_;
    _SDL_AudioStream* converter_ = nullptr;  // null while the rates match
    int fileRate_ = 0;
    int outputRate_;
    std::vector<float> decoded_;  // frames decoded but not yet handed out (no converter)
    size_t decodedPos_ = 0;       // first frame of decoded_ not yet handed out
    size_t decodedFrames_ = 0;
    bool decoderDone_ = false;    // the decoder has nothing more
    bool flushed_ = false;        // the converter was told no more input comes
    bool ended_ = false;
};

}  // namespace bass
