// The spectrum as a pure function of samples and position: scale, bin order,
// the Hann window's leakage, the mono mix and the window's place in the signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/bass/spectrum.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// A sine whose frequency is the centre of bin `bin`, in every channel (`sign`
// flips the second channel).
std::vector<float> binSine(int bin, double amplitude, double phase, int channels, size_t frames, float sign = 1.0f) {
    std::vector<float> s(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        const float v = static_cast<float>(amplitude * std::sin(kTwoPi * bin * static_cast<double>(i) / bass::kFftLength + phase));
        for (int c = 0; c < channels; ++c) s[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = c == 1 ? sign * v : v;
    }
    return s;
}

std::vector<float> spectrumOf(const std::vector<float>& s, int channels, int64_t end) {
    std::vector<float> bins(bass::kSpectrumBins, -1.0f);
    bass::computeSpectrum(s.data(), s.size() / static_cast<size_t>(channels), channels, end, bins.data());
    return bins;
}

int peakBin(const std::vector<float>& bins) {
    return static_cast<int>(std::max_element(bins.begin(), bins.end()) - bins.begin());
}

float largest(const std::vector<float>& bins) { return *std::max_element(bins.begin(), bins.end()); }

TEST(Spectrum, SilenceGivesZeros) {
    const std::vector<float> silence(4096 * 2, 0.0f);
    for (int64_t end : {int64_t{0}, int64_t{1024}, int64_t{4096}}) {
        EXPECT_EQ(largest(spectrumOf(silence, 2, end)), 0.0f) << "end " << end;
    }
}

struct SineCase {
    int bin;
    double phase;
    int channels;
};

class SpectrumSine : public ::testing::TestWithParam<SineCase> {};

TEST_P(SpectrumSine, FullScaleSinePeaksAtItsBinWithOne) {
    const SineCase c = GetParam();
    const std::vector<float> s = binSine(c.bin, 1.0, c.phase, c.channels, 2048);
    const std::vector<float> bins = spectrumOf(s, c.channels, 2048);
    EXPECT_EQ(peakBin(bins), c.bin);
    EXPECT_NEAR(bins[c.bin], 1.0f, 1e-4f);
    // A periodic Hann window leaks half the amplitude into each neighbour and
    // nothing further (bin 0 also takes the mirror image's leakage, which can
    // cancel, so it is left out).
    if (c.bin > 1) {
        EXPECT_NEAR(bins[c.bin - 1], 0.5f, 1e-4f);
    }
    if (c.bin < bass::kSpectrumBins - 1) {
        EXPECT_NEAR(bins[c.bin + 1], 0.5f, 1e-4f);
    }
    for (int k = 1; k < bass::kSpectrumBins; ++k) {
        if (std::abs(k - c.bin) > 1) {
            ASSERT_LT(bins[k], 1e-3f) << "bin " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bins, SpectrumSine,
                         ::testing::Values(SineCase{1, 0.0, 1}, SineCase{7, 0.3, 2}, SineCase{40, 1.0, 2},
                                           SineCase{100, 2.0, 1}, SineCase{255, 0.7, 2}, SineCase{511, 0.1, 2}));

TEST(Spectrum, HalfScaleSineGivesHalf) {
    const std::vector<float> s = binSine(64, 0.5, 0.0, 2, 1024);
    EXPECT_NEAR(spectrumOf(s, 2, 1024)[64], 0.5f, 1e-4f);
}

TEST(Spectrum, OppositeChannelsCancelInTheMonoMix) {
    const std::vector<float> s = binSine(40, 1.0, 0.5, 2, 2048, -1.0f);
    EXPECT_EQ(largest(spectrumOf(s, 2, 2048)), 0.0f);
}

TEST(Spectrum, WindowEndsAtThePosition) {
    // Frames [0, 4096) hold bin 20, frames [4096, 8192) bin 80.
    std::vector<float> s = binSine(20, 1.0, 0.0, 2, 8192);
    const std::vector<float> high = binSine(80, 1.0, 0.0, 2, 8192);
    std::copy(high.begin() + 4096 * 2, high.end(), s.begin() + 4096 * 2);

    const std::vector<float> first = spectrumOf(s, 2, 4096);
    EXPECT_EQ(peakBin(first), 20);
    EXPECT_NEAR(first[20], 1.0f, 1e-4f);
    EXPECT_LT(first[80], 1e-3f);

    const std::vector<float> second = spectrumOf(s, 2, 8192);
    EXPECT_EQ(peakBin(second), 80);
    EXPECT_NEAR(second[80], 1.0f, 1e-4f);

    // Straddling the change: both tones, each well below full scale.
    const std::vector<float> both = spectrumOf(s, 2, 4096 + 512);
    EXPECT_GT(both[20], 0.2f);
    EXPECT_GT(both[80], 0.2f);
    EXPECT_LT(both[20], 0.8f);
    EXPECT_LT(both[80], 0.8f);
}

TEST(Spectrum, FramesOutsideTheSignalAreSilence) {
    const std::vector<float> s = binSine(30, 1.0, 0.0, 2, 4096);
    // Half the window before the first frame: the tone is there, but weaker.
    const std::vector<float> early = spectrumOf(s, 2, 512);
    EXPECT_EQ(peakBin(early), 30);
    EXPECT_GT(early[30], 0.2f);
    EXPECT_LT(early[30], 0.8f);
    // Entirely before the start or after the end.
    EXPECT_EQ(largest(spectrumOf(s, 2, -5)), 0.0f);
    EXPECT_EQ(largest(spectrumOf(s, 2, 4096 + 1024)), 0.0f);
}

}  // namespace
