// The spectrum of the audio library: 512 magnitudes of a Hann-windowed 1024-frame
// FFT, as a pure function of the samples and a position, so that it can be
// computed and checked without an audio device.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bass {

constexpr int kFftLength = 1024;    // frames in one analysis window
constexpr int kSpectrumBins = 512;  // magnitudes returned, bin k at k * rate / 1024 Hz

// Writes kSpectrumBins magnitudes of the window of frames [end - 1024, end) of
// `samples` (frameCount interleaved frames of `channels` channels) to `bins`,
// lowest band first. The channels are mixed to mono by their mean; frames outside
// [0, frameCount) count as silence. A full-scale sine whose frequency lies at the
// centre of bin k gives 1.0 at bin k. Thread-safe; never allocates after the
// first call on a thread.
void computeSpectrum(const float* samples, size_t frameCount, int channels, int64_t end, float* bins);

}  // namespace bass
