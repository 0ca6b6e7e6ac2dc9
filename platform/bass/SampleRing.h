// The most recent output frames of one stream, indexed by the device's running
// frame count, so that the spectrum can look back at what is audible now.
// Not synchronised: its owner guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bass {

class SampleRing {
public:
    static constexpr int kChannels = 2;

    explicit SampleRing(size_t capacityFrames);

    // Appends `frames` interleaved stereo frames as device frames [end(), end() + frames).
    void append(const float* frames, size_t count);
    // Appends `count` frames of silence.
    void appendSilence(size_t count);
    // Copies device frames [first, first + count) to dst; frames not held (before
    // the start, already overwritten, or not yet written) are silence.
    void copy(int64_t first, size_t count, float* dst) const;
    // Forgets everything: all frames before `end` read as silence from now on.
    void reset(int64_t end);

    int64_t end() const { return end_; }
    size_t capacity() const { return capacity_; }

private:
    std::vector<float> data_;  // capacity_ interleaved frames
    size_t capacity_;
    int64_t end_ = 0;    // device frame after the newest frame
    int64_t start_ = 0;  // oldest device frame that holds real samples
};

}  // namespace bass
