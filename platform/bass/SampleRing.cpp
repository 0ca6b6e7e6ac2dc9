// Ring of recent stereo frames.
#include "platform/bass/SampleRing.h"

#include <algorithm>
#include <cstring>

namespace bass {

// A capacity of 0 becomes 1, so the modulo in append and copy never divides by zero.
SampleRing::SampleRing(size_t capacityFrames)
    : data_(std::max<size_t>(capacityFrames, 1) * kChannels, 0.0f), capacity_(std::max<size_t>(capacityFrames, 1)) {}

void SampleRing::append(const float* frames, size_t count) {
    // For example, with capacity 1000 and count 1500, the first 500 input frames are skipped, end_
    // moves on by 500, and the last 1000 are written.
    if (count > capacity_) {  // only the newest capacity_ frames can be kept
        if (frames) frames += (count - capacity_) * kChannels;
        end_ += static_cast<int64_t>(count - capacity_);
        count = capacity_;
    }
    size_t pos = static_cast<size_t>(end_ % static_cast<int64_t>(capacity_));
    while (count > 0) {
        const size_t run = std::min(count, capacity_ - pos);
        // A null source writes zeros, which is how appendSilence works.
        if (frames) {
            std::memcpy(&data_[pos * kChannels], frames, run * kChannels * sizeof(float));
            frames += run * kChannels;
        } else {
            std::fill_n(&data_[pos * kChannels], run * kChannels, 0.0f);
        }
        count -= run;
        end_ += static_cast<int64_t>(run);
        // After the first run the write wraps round to slot 0.
        pos = 0;
    }
}

void SampleRing::appendSilence(size_t count) { append(nullptr, count); }

void SampleRing::copy(int64_t first, size_t count, float* dst) const {
    // Frames before start_ (set by reset) or already overwritten by newer frames fall before
    // oldest and read as silence.
    const int64_t oldest = std::max(start_, end_ - static_cast<int64_t>(capacity_));
    for (size_t i = 0; i < count; ++i) {
        const int64_t frame = first + static_cast<int64_t>(i);
        float* out = dst + i * kChannels;
        if (frame < oldest || frame >= end_) {
            out[0] = out[1] = 0.0f;
        } else {
            const size_t pos = static_cast<size_t>(frame % static_cast<int64_t>(capacity_));
            out[0] = data_[pos * kChannels];
            out[1] = data_[pos * kChannels + 1];
        }
    }
}

void SampleRing::reset(int64_t end) {
    end_ = end;
    start_ = end;
}

}  // namespace bass
