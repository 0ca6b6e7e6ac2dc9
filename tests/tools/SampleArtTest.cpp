// The sample data set's pictures and music, written in-process into a
// temporary folder and judged the way the show will use them: text masks
// shaped like letters, textures that tile, particle pictures that fade out
// before their edges, and music whose level and spectrum keep the spectrum
// overlays from washing the picture out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/bass/Mp3Stream.h"
#include "platform/bass/spectrum.h"
#include "resources/RgbaImage.h"
#include "tools/sample-data/Music.h"
#include "tools/sample-data/Pictures.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRate = 44100;

// A decoded picture as floats 0 to 1, three channels a pixel.
struct Pixels {
    int width = 0, height = 0;
    std::vector<float> rgb;
    float channel(int x, int y, int c) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + c]; }
    float grey(int x, int y) const { return (channel(x, y, 0) + channel(x, y, 1) + channel(x, y, 2)) / 3.0f; }
};

class SampleArtTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string tmpl = (fs::temp_directory_path() / "zz_art_XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        root_ = new fs::path(mkdtemp(buf.data()));
        for (const char* dir : {"textures", "tex1", "music"}) fs::create_directories(*root_ / dir);
        // Data names are relative to the data folder, as the demo opens them.
        previous_ = new fs::path(fs::current_path());
        fs::current_path(*root_);
        std::string error;
        written_ = sampledata::writePictures(root_->string(), &error) &&
                   sampledata::writeMusic((*root_ / "music/do_veziva.mp3").string());
        music_ = new std::vector<float>();
        if (written_) decodeMusic();
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::current_path(*previous_, ec);
        fs::remove_all(*root_, ec);
        delete root_;
        delete previous_;
        delete music_;
    }
    void SetUp() override { ASSERT_TRUE(written_); }

    // Decodes the MP3 as the audio layer plays it: stereo frames at 44.1 kHz.
    static void decodeMusic() {
        FILE* file = std::fopen((*root_ / "music/do_veziva.mp3").string().c_str(), "rb");
        if (!file) return;
        std::unique_ptr<bass::Mp3Stream> stream = bass::Mp3Stream::open(file, kRate);
        if (!stream) return;
        std::vector<float> block(static_cast<size_t>(kRate) * bass::Mp3Stream::kChannels);
        for (;;) {
            size_t got = stream->render(block.data(), kRate);
            music_->insert(music_->end(), block.begin(), block.begin() + got * bass::Mp3Stream::kChannels);
            if (got < static_cast<size_t>(kRate)) break;
        }
    }

    static Pixels picture(const std::string& relative) {
        RgbaImage image;
        Pixels p;
        if (image.load(relative.c_str(), 1) != 1) return p;
        p.width = image.width();
        p.height = image.height();
        p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
        for (size_t i = 0; i < static_cast<size_t>(p.width) * p.height; ++i) {
            for (int c = 0; c < 3; ++c) p.rgb[i * 3 + c] = image.pixels[i * 4 + c] / 255.0f;
        }
        return p;
    }

    static size_t frames() { return music_->size() / bass::Mp3Stream::kChannels; }

    // The sum of spectrum bins [first, last] at a show time, as the overlays take it.
    static void spectrumAt(double seconds, float* bins) {
        bass::computeSpectrum(music_->data(), frames(), bass::Mp3Stream::kChannels,
                              static_cast<int64_t>(seconds * kRate), bins);
    }

    static fs::path* root_;
    static fs::path* previous_;
    static bool written_;
    static std::vector<float>* music_;
};
fs::path* SampleArtTest::root_ = nullptr;
fs::path* SampleArtTest::previous_ = nullptr;
bool SampleArtTest::written_ = false;
std::vector<float>* SampleArtTest::music_ = nullptr;

float bandSum(const float* bins, int first, int last) {
    float sum = 0;
    for (int i = first; i <= last; ++i) sum += bins[i];
    return sum;
}

const char* const kTextPictures[] = {"deathmatch", "text1", "text2",  "text3",   "text4",  "ctext1",
                                     "ctext2",     "ctext3", "ctext4", "freedom", "credits"};

// A mask of words: some white, anti-aliased and shadowed edges around it, and
// rows that cross many separate strokes; under the white the picture is light.
TEST_F(SampleArtTest, TextMasksAreShapedLikeLettersOverLightLetters) {
    for (const char* name : kTextPictures) {
        SCOPED_TRACE(name);
        Pixels mask = picture(std::string("textures/") + name + "mask.jpg");
        Pixels colour = picture(std::string("textures/") + name + ".jpg");
        ASSERT_GT(mask.width, 0);
        ASSERT_EQ(mask.width, colour.width);
        size_t white = 0, soft = 0, total = static_cast<size_t>(mask.width) * mask.height;
        double lightUnderWhite = 0;
        int mostStrokes = 0;
        for (int y = 0; y < mask.height; ++y) {
            int strokes = 0;
            bool inside = false;
            for (int x = 0; x < mask.width; ++x) {
                float m = mask.grey(x, y);
                if (m > 0.8f) {
                    ++white;
                    lightUnderWhite += colour.grey(x, y);
                } else if (m > 0.12f) {
                    ++soft;
                }
                if (!inside && m > 0.8f) ++strokes;
                inside = m > 0.5f;
            }
            mostStrokes = std::max(mostStrokes, strokes);
        }
        double whiteShare = static_cast<double>(white) / total;
        EXPECT_GT(whiteShare, 0.01) << "too little text";
        EXPECT_LT(whiteShare, 0.30) << "a block, not letters";
        EXPECT_GT(soft, white / 4) << "hard edges: no anti-aliasing or shadow";
        EXPECT_GE(mostStrokes, 12) << "a row through the words should cross many strokes";
        EXPECT_GT(lightUnderWhite / std::max<size_t>(white, 1), 0.75) << "letters should be light";
    }
}

// Material textures repeat without a seam: the step from the last column to
// the first (and last row to first) is no larger than steps inside the picture.
TEST_F(SampleArtTest, MaterialTexturesTileWithoutSeams) {
    const char* const kTiling[] = {"vagg01", "vagg02", "vagg03", "floor",   "metal",    "waspbody", "bump",
                                   "wood",   "fabric", "grass",  "rock",    "brick",    "ceiling",  "concrete",
                                   "carpet", "water",  "sky",    "nightsky", "highhusslutthimmel",
                                   "waspflighthimmel"};
    for (const char* name : kTiling) {
        SCOPED_TRACE(name);
        Pixels p = picture(std::string("textures/") + name + ".jpg");
        ASSERT_GT(p.width, 0);
        for (int size : {p.width, p.height}) {
            EXPECT_TRUE(size >= 128 && size <= 512 && (size & (size - 1)) == 0) << size;
        }
        // Both ways: the skies too, since domes wrap them around and from pole to pole.
        double inner = 0, seam = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x + 1 < p.width; ++x) inner += std::fabs(p.grey(x + 1, y) - p.grey(x, y));
            seam += std::fabs(p.grey(0, y) - p.grey(p.width - 1, y));
        }
        inner /= static_cast<double>(p.width - 1) * p.height;
        seam /= p.height;
        EXPECT_LE(seam, 2.0 * inner + 0.01) << "seam across";
        double innerV = 0, seamV = 0;
        for (int x = 0; x < p.width; ++x) {
            for (int y = 0; y + 1 < p.height; ++y) innerV += std::fabs(p.grey(x, y + 1) - p.grey(x, y));
            seamV += std::fabs(p.grey(x, 0) - p.grey(x, p.height - 1));
        }
        innerV /= static_cast<double>(p.height - 1) * p.width;
        seamV /= p.width;
        EXPECT_LE(seamV, 2.0 * innerV + 0.01) << "seam down";
    }
}

// Opacity along a ring of radius r (in picture widths) around the centre.
std::vector<float> ring(const Pixels& p, double r) {
    std::vector<float> out;
    for (int k = 0; k < 64; ++k) {
        double a = k * 6.283185307 / 64;
        int x = static_cast<int>(p.width * (0.5 + r * std::cos(a)));
        int y = static_cast<int>(p.height * (0.5 + r * std::sin(a)));
        out.push_back(p.grey(x, y));
    }
    return out;
}

// Smoke fades to nothing well inside its square, and its outline is ragged,
// not a disc; a bubble is a bright rim around a mostly clear middle.
TEST_F(SampleArtTest, ParticleOpacityFadesBeforeTheEdges) {
    Pixels smoke = picture("textures/smokeopacity.jpg");
    ASSERT_GT(smoke.width, 0);
    float border = 0;
    for (int i = 0; i < smoke.width; ++i) {
        for (int d = 0; d < smoke.width / 16; ++d) {
            border = std::max({border, smoke.grey(i, d), smoke.grey(i, smoke.height - 1 - d), smoke.grey(d, i),
                               smoke.grey(smoke.width - 1 - d, i)});
        }
    }
    EXPECT_LT(border, 0.03f) << "opacity reaches the square's edge";
    EXPECT_GT(smoke.grey(smoke.width / 2, smoke.height / 2), 0.4f);
    // Ragged: around a middle ring the opacity varies a good deal with the angle.
    std::vector<float> mid = ring(smoke, 0.2);
    float lo = *std::min_element(mid.begin(), mid.end()), hi = *std::max_element(mid.begin(), mid.end());
    EXPECT_GT(hi - lo, 0.15f) << "a round disc, not a puff";

    Pixels bubble = picture("textures/airbubblesopacity.jpg");
    ASSERT_GT(bubble.width, 0);
    EXPECT_LT(bubble.grey(bubble.width / 2, bubble.height / 2), 0.25f) << "the middle should be clear";
    std::vector<float> rim = ring(bubble, 0.40);
    EXPECT_GT(*std::min_element(rim.begin(), rim.end()), 0.6f) << "the rim should be bright all round";
    EXPECT_LT(bubble.grey(0, 0), 0.03f);
}

// The decoded music is longer than the show and mastered: peaks at or below
// -1 dBFS, and the loud sections an ordinary master's loudness.
TEST_F(SampleArtTest, MusicPeaksStayBelowMinusOneDecibel) {
    ASSERT_GT(static_cast<double>(frames()) / kRate, 315.0);
    float peak = 0;
    for (float v : *music_) peak = std::max(peak, std::fabs(v));
    double peakDb = 20.0 * std::log10(peak);
    EXPECT_LE(peakDb, -1.0);
    EXPECT_GT(peakDb, -3.0) << "normalised close to full scale";
    // RMS over the full groove of 43 to 79 s.
    double sq = 0;
    for (size_t i = 43 * kRate; i < 79 * kRate; ++i) {
        double m = 0.5 * ((*music_)[2 * i] + (*music_)[2 * i + 1]);
        sq += m * m;
    }
    double rmsDb = 10.0 * std::log10(sq / (36.0 * kRate));
    EXPECT_GT(rmsDb, -18.0);
    EXPECT_LT(rmsDb, -8.0);
    std::printf("music: %.1f s, peak %.2f dBFS, RMS 43-79 s %.1f dBFS\n", static_cast<double>(frames()) / kRate,
                peakDb, rmsDb);
}

// The overlay bands (10 x the sum of bins 50-89 and of 90-119) stay where the
// spectrum-driven quads seldom reach full strength, and swing with the beat.
TEST_F(SampleArtTest, OverlayBandsStayModerateAndPulseWithTheBeat) {
    const double beat = 60.0 / 128.0;
    std::vector<float> bins(bass::kSpectrumBins);
    std::vector<float> mid, high;
    double onBeat = 0, offBeat = 0;
    int onCount = 0, offCount = 0;
    for (double t = 1.0; t < 315.0; t += 0.04) {
        spectrumAt(t, bins.data());
        float m = 10.0f * bandSum(bins.data(), 50, 89), h = 10.0f * bandSum(bins.data(), 90, 119);
        mid.push_back(m);
        high.push_back(h);
        if (t > 43 && t < 79) {
            // Phase of the window's centre within the beat.
            double phase = std::fmod((t - 512.0 / kRate) / beat, 1.0);
            if (phase < 0.125) {
                onBeat += m;
                ++onCount;
            } else if (phase > 0.25) {
                offBeat += m;
                ++offCount;
            }
        }
    }
    auto figures = [](std::vector<float> v, const char* label) {
        std::sort(v.begin(), v.end());
        double mean = 0;
        for (float x : v) mean += x;
        mean /= v.size();
        float p99 = v[v.size() * 99 / 100];
        std::printf("%s: mean %.3f, median %.3f, 99th percentile %.3f, max %.3f\n", label, mean, v[v.size() / 2],
                    p99, v.back());
        EXPECT_GT(mean, 0.03) << label << ": the overlays should move";
        EXPECT_LT(mean, 0.35) << label;
        EXPECT_LT(p99, 1.0) << label << ": the quads would be at full strength too often";
    };
    figures(mid, "10 x S(50, 89)");
    figures(high, "10 x S(90, 119)");
    ASSERT_GT(onCount, 0);
    ASSERT_GT(offCount, 0);
    EXPECT_GT(onBeat / onCount, 1.5 * offBeat / offCount) << "the band should pulse on the beat";
}

// The light the overlays add to the frame, from the overlay formulas of the
// script's twelve entries with this music's spectrum and these pictures: on
// average a little, and nowhere near white even at its brightest.
TEST_F(SampleArtTest, OverlaysAddModerateLight) {
    // The pictures, averaged into 16 x 16 blocks.
    std::vector<Pixels> overlays;
    for (int i = 1; i <= 4; ++i) {
        Pixels full = picture("textures/overlay" + std::to_string(i) + ".jpg");
        ASSERT_GT(full.width, 0);
        Pixels small;
        small.width = full.width / 16;
        small.height = full.height / 16;
        small.rgb.assign(static_cast<size_t>(small.width) * small.height * 3, 0.0f);
        for (int y = 0; y < full.height; ++y) {
            for (int x = 0; x < full.width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    small.rgb[((y / 16) * small.width + x / 16) * 3 + c] += full.channel(x, y, c) / 256.0f;
                }
            }
        }
        overlays.push_back(small);
    }
    struct Entry {
        int type;
        double start, end;
    };
    const Entry kEntries[] = {{1, 43, 79},   {1, 79, 93},   {1, 93, 115},  {5, 115, 130},
                              {6, 130, 141}, {6, 141, 147}, {5, 147, 179}, {1, 179, 184},
                              {5, 184, 192}, {4, 192, 204}, {4, 204, 250}, {2, 250, 254}};
    std::vector<float> bins(bass::kSpectrumBins);
    const Pixels& grid = overlays[0];
    double meanSum = 0;
    int frameCount = 0;
    std::vector<float> brightest;
    for (const Entry& e : kEntries) {
        double entrySum = 0;
        int entryFrames = 0;
        float entryMax = 0;
        for (double show = e.start + 0.02; show < e.end; show += 0.1) {
            float t = static_cast<float>(show - e.start);
            spectrumAt(show, bins.data());
            const float lo = 10 * bandSum(bins.data(), 20, 49), mid = 10 * bandSum(bins.data(), 50, 89),
                        hi = 10 * bandSum(bins.data(), 90, 119);
            const float third = t * (1.0f / 3.0f);
            std::vector<std::pair<int, float>> quads;  // overlay index 0-3, opacity
            auto variant = [&](int v) {
                float c = std::cos(0.3925f * t);
                switch (v) {
                    case 1: quads.insert(quads.end(), {{0, 0.4f + 0.3f * std::sin(0.2f * t)}, {1, mid}, {2, hi}}); break;
                    case 2: quads.insert(quads.end(), {{2, c * lo}, {3, c * 0.3f * (1 + std::sin(third))}, {0, c * hi}}); break;
                    case 3: quads.insert(quads.end(), {{3, 0.3f * (1 + std::sin(third))}, {0, mid}, {1, hi}}); break;
                    case 4: quads.insert(quads.end(), {{2, 0.3f * (1 + std::sin(0.5f * t))}, {3, mid}, {0, hi}}); break;
                    case 5: quads.insert(quads.end(), {{1, 0.2f + 0.1f * std::sin(0.25f * t)}, {2, mid}, {3, hi}}); break;
                    case 6: quads.insert(quads.end(), {{1, 0.2f * (1 + std::sin(third))}, {2, mid * 0.5f}, {3, hi * 0.5f}}); break;
                }
            };
            for (int v = e.type; v <= 6 && (v == e.type || e.type >= 3); ++v) variant(v);
            double frameMean = 0;
            float frameMax = 0;
            for (int y = 0; y < grid.height; ++y) {
                for (int x = 0; x < grid.width; ++x) {
                    float light = 0;  // the brightest channel's sum
                    for (int ch = 0; ch < 3; ++ch) {
                        float sum = 0;
                        for (const auto& q : quads) {
                            sum += std::min(1.0f, std::max(0.0f, q.second)) * overlays[q.first].channel(x, y, ch);
                        }
                        light = std::max(light, sum);
                    }
                    frameMean += light;
                    frameMax = std::max(frameMax, light);
                }
            }
            meanSum += frameMean / (grid.width * grid.height);
            ++frameCount;
            brightest.push_back(frameMax);
            entrySum += frameMean / (grid.width * grid.height);
            ++entryFrames;
            entryMax = std::max(entryMax, frameMax);
        }
        std::printf("overlay type %d, %3.0f-%3.0f s: mean light %.3f, brightest block %.3f\n", e.type, e.start, e.end,
                    entrySum / entryFrames, entryMax);
    }
    std::sort(brightest.begin(), brightest.end());
    double mean = meanSum / frameCount;
    float p99 = brightest[brightest.size() * 99 / 100];
    std::printf("overlay light: mean %.3f of white, brightest 16x16 block 99th percentile %.3f, max %.3f\n", mean,
                p99, brightest.back());
    EXPECT_GT(mean, 0.02) << "the overlays should show";
    EXPECT_LT(mean, 0.15);
    EXPECT_LT(p99, 0.5) << "the overlays alone should not come near white";
}

}  // namespace
