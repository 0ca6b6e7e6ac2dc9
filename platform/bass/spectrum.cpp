// Hann-windowed real FFT over kissfft. The scale 4 / N turns the FFT of a
// windowed sine of amplitude A at a bin centre (A * N / 2 times the Hann window's
// mean of 1/2) back into A.
#include "platform/bass/spectrum.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace bass {

namespace {

struct FftConfigDeleter {
    void operator()(kiss_fftr_cfg cfg) const { kiss_fftr_free(cfg); }
};

// kissfft keeps scratch space in its configuration, so every thread has its own.
struct Analyzer {
    std::unique_ptr<kiss_fftr_state, FftConfigDeleter> config{kiss_fftr_alloc(kFftLength, 0, nullptr, nullptr)};
    float window[kFftLength];
    kiss_fft_scalar input[kFftLength];
    kiss_fft_cpx output[kFftLength / 2 + 1];

    Analyzer() {
        // Periodic Hann window: its mean is exactly 1/2 and a bin-centred sine
        // leaks only into the two neighbouring bins.
        const double twoPi = 6.283185307179586476925286766559;
        for (int n = 0; n < kFftLength; ++n) {
            window[n] = static_cast<float>(0.5 - 0.5 * std::cos(twoPi * n / kFftLength));
        }
    }
};

}  // namespace

void computeSpectrum(const float* samples, size_t frameCount, int channels, int64_t end, float* bins) {
    thread_local Analyzer analyzer;
    if (!analyzer.config || !bins) {
        if (bins) std::fill(bins, bins + kSpectrumBins, 0.0f);
        return;
    }
    if (channels < 1 || !samples) frameCount = 0;

    const int64_t first = end - kFftLength;
    const float channelScale = channels > 0 ? 1.0f / static_cast<float>(channels) : 0.0f;
    for (int n = 0; n < kFftLength; ++n) {
        const int64_t frame = first + n;
        float mono = 0.0f;
        if (frame >= 0 && static_cast<uint64_t>(frame) < frameCount) {
            const float* f = samples + static_cast<size_t>(frame) * static_cast<size_t>(channels);
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c) sum += f[c];
            mono = sum * channelScale;
        }
        analyzer.input[n] = mono * analyzer.window[n];
    }

    kiss_fftr(analyzer.config.get(), analyzer.input, analyzer.output);

    const float scale = 4.0f / static_cast<float>(kFftLength);
    for (int k = 0; k < kSpectrumBins; ++k) {
        const float re = analyzer.output[k].r;
        const float im = analyzer.output[k].i;
        bins[k] = std::sqrt(re * re + im * im) * scale;
    }
}

}  // namespace bass
