// The whole show over the sample data set, in-process on the offscreen context
// in a 640 x 480 window, with the virtual clock at two frames a second of show
// time, from the loading screen to the end: every frame is checked for GL
// errors, message boxes, a band the scene leaves uncovered or uniform, and a
// band washed out to white. Writes a contact sheet (one frame every 5 s) and
// the figures per 15-second stretch into the build folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DemoGlobals.h"
#include "core/Effect.h"
#include "core/GlApi.h"
#include "core/Timeline.h"
#include "demo/WindowProc.h"
#include "platform/bass/Mp3Stream.h"
#include "platform/bass/spectrum.h"
#include "tests/show/ContactSheet.h"
#include "tools/headless/ShowPlayer.h"
#include "tools/sample-data/SampleData.h"

namespace {

// ---- Thresholds: set from what the sample data measures ----

// Largest share of the band a scene may leave uncovered (no depth written):
// the sample sets enclose every camera, so only a crack may pass.
constexpr double kMaxUncoveredShare = 0.001;
// Largest share of the band that may be saturated (all channels >= 250)
// outside the script's own fades. The sample data peaks near 11% (smoke and
// lamps close to the camera at 75 to 105 s).
constexpr double kMaxSaturatedShare = 0.15;
// A band whose luma spans no more than this many levels is uniform.
constexpr int kUniformLumaRange = 6;
constexpr int kSaturatedLevel = 250;

// ---- The script's timeline (which part plays where) ----

// Scene parts: the layer they draw on and their window (start < t < end).
struct ScenePlay {
    const char* name;
    int layer;
    float start, end;
};
constexpr ScenePlay kScenePlays[] = {
    {"train", 3, 4, 14},           {"start", 1, 10, 41},     {"wake-up", 1, 43, 79},
    {"kitchen", 1, 79, 93},        {"work-wasp", 1, 93, 141}, {"entertainment", 1, 141, 204},
    {"goggle", 2, 147, 179},       {"go-to-sleep", 1, 204, 250}, {"highhus-slut", 1, 250, 291},
};

// The script's own fades of whole-screen pictures, where the band may be
// bright on purpose: the title (0 to 10) under the added presentation picture
// (3 to 21), the logo flashes (40 to 43.5), the end-scroll background (282 to
// 314) and the final fade. The text pictures with masks are checked.
struct Window {
    float start, end;
};
constexpr Window kOwnFades[] = {{0, 21}, {40, 43.5f}, {282, 315}};

// Where a later layer lies opaque over the whole band, so that what the scene
// part under it leaves uncovered is never seen: the end-scroll background at
// full opacity (284 to 314).
constexpr Window kHiddenByPictures[] = {{284, 314}};

constexpr float kShowLength = 315.0f;     // seconds
constexpr int kFramesPerSecond = 2;       // of show time
constexpr float kStretch = 15.0f;         // seconds per line of figures
constexpr float kSheetEvery = 5.0f;       // seconds between contact-sheet frames

constexpr int kWindowWidth = 640, kWindowHeight = 480;

bool inWindow(float t, float start, float end) { return start < t && t < end; }

bool inOwnFade(float t) {
    for (const Window& w : kOwnFades)
        if (t >= w.start && t <= w.end) return true;
    return false;
}

bool hiddenByPicture(float t) {
    for (const Window& w : kHiddenByPictures)
        if (inWindow(t, w.start, w.end)) return true;
    return false;
}

// ---- The music's spectrum at show time ----

// Without an audio device the program's spectrum stays zero; the check feeds
// it the spectrum of the music at each frame's show time instead, so that the
// overlays move as they do in a real run.
class MusicSpectrum {
public:
    bool open(const std::string& path) {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) return false;
        stream_ = bass::Mp3Stream::open(file, kRate);
        window_.assign(bass::kFftLength * bass::Mp3Stream::kChannels, 0.0f);
        return stream_ != nullptr;
    }
    // The 512 magnitudes of the window that ends t seconds into the music.
    void at(float t, float* bins) {
        const int64_t end = static_cast<int64_t>(std::llround(static_cast<double>(t) * kRate));
        if (end > decoded_) {
            const size_t want = static_cast<size_t>(end - decoded_);
            chunk_.assign(want * bass::Mp3Stream::kChannels, 0.0f);
            const size_t got = stream_ ? stream_->render(chunk_.data(), want) : 0;
            std::fill(chunk_.begin() + static_cast<std::ptrdiff_t>(got * bass::Mp3Stream::kChannels), chunk_.end(),
                      0.0f);  // past the end: silence
            // Keep the last kFftLength frames of window_ followed by chunk_.
            const size_t channels = bass::Mp3Stream::kChannels;
            const size_t keep = want >= bass::kFftLength ? 0 : bass::kFftLength - want;
            std::vector<float> next(bass::kFftLength * channels, 0.0f);
            std::copy(window_.end() - static_cast<std::ptrdiff_t>(keep * channels), window_.end(), next.begin());
            std::copy(chunk_.end() - static_cast<std::ptrdiff_t>((bass::kFftLength - keep) * channels), chunk_.end(),
                      next.begin() + static_cast<std::ptrdiff_t>(keep * channels));
            window_.swap(next);
            decoded_ = end;
        }
        bass::computeSpectrum(window_.data(), bass::kFftLength, bass::Mp3Stream::kChannels, bass::kFftLength, bins);
    }

private:
    static constexpr int kRate = 44100;
    std::unique_ptr<bass::Mp3Stream> stream_;
    std::vector<float> window_, chunk_;
    int64_t decoded_ = 0;
};

// ---- Probes on the timeline ----

// An effect that only calls back: placed first in the frame (layer 0) and last
// on a layer, it sees the frame as that layer leaves it.
class ProbeEffect : public Effect {
public:
    explicit ProbeEffect(std::function<void()> fn) : fn_(std::move(fn)) {}
    int init() override { return 1; }
    int render(float) override {
        fn_();
        return 1;
    }

private:
    std::function<void()> fn_;
};

struct FrameRecord {
    float t = 0;
    bool scenePlays = false;
    double uncovered = 0;   // share of the band, after the scene part drew
    int lumaRange = 255;    // of the band, after the scene part drew
    double saturated = 0;   // share of the band, at the end of the frame
    GLenum error = GL_NO_ERROR;
};

struct Band {
    int x = 0, y = 0, width = 0, height = 0;
    size_t pixels() const { return static_cast<size_t>(width) * height; }
};

class WholeShowTest : public testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        buildDir_ = cwd;
        dataDir_ = buildDir_ + "/show-data";
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
        std::string error;
        ASSERT_TRUE(sampledata::writeDataSet(dataDir_, &error)) << error;
        ASSERT_TRUE(music_.open(dataDir_ + "/music/do_veziva.mp3")) << "the sample music does not decode";
    }

    float showTime() const { return g_now - g_timeline.startTime; }

    std::vector<uint8_t> readBand(GLenum format, GLenum type, int bytesPerPixel) const {
        std::vector<uint8_t> out(band_.pixels() * bytesPerPixel);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(band_.x, band_.y, band_.width, band_.height, format, type, out.data());
        return out;
    }

    // Layer 0: a new frame record, and the music's spectrum for the overlays.
    void frameStart() {
        frames_.push_back(FrameRecord{});
        frames_.back().t = showTime();
        if (g_spectrum) music_.at(frames_.back().t, g_spectrum);
    }

    // Last on a layer that carries scene parts: how much of the band the
    // part's scene covered (the part clears depth, so depth 1 is untouched),
    // and whether what it drew has any variety.
    void afterSceneLayer(int layer) {
        FrameRecord& f = frames_.back();
        bool plays = false;
        for (const ScenePlay& p : kScenePlays) plays = plays || (p.layer == layer && inWindow(f.t, p.start, p.end));
        if (!plays || hiddenByPicture(f.t)) return;
        f.scenePlays = true;
        std::vector<uint8_t> depthBytes = readBand(GL_DEPTH_COMPONENT, GL_FLOAT, 4);
        const float* depth = reinterpret_cast<const float*>(depthBytes.data());
        size_t untouched = 0;
        for (size_t i = 0; i < band_.pixels(); ++i) untouched += depth[i] >= 1.0f;
        f.uncovered = std::max(f.uncovered, static_cast<double>(untouched) / band_.pixels());
        const std::vector<uint8_t> rgba = readBand(GL_RGBA, GL_UNSIGNED_BYTE, 4);
        int lo = 255, hi = 0;
        for (size_t i = 0; i < band_.pixels(); ++i) {
            const int luma = (rgba[i * 4] * 299 + rgba[i * 4 + 1] * 587 + rgba[i * 4 + 2] * 114) / 1000;
            lo = std::min(lo, luma);
            hi = std::max(hi, luma);
        }
        f.lumaRange = std::min(f.lumaRange, hi - lo);
    }

    // After the first show frame: the band, and the probes on the timeline for
    // every later frame.
    void firstFrame() {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        band_ = Band{viewport[0], viewport[1], viewport[2], viewport[3]};
        if (band_.pixels() == 0) return;
        for (const ScenePlay& p : kScenePlays) {
            bool found = false;
            if (p.layer < static_cast<int>(g_timeline.layers.size())) {
                const TimelineLayer* layer = g_timeline.layers[static_cast<size_t>(p.layer)];
                for (size_t i = 0; i < layer->effects.size(); ++i)
                    found = found || (layer->starts[i] == p.start && layer->ends[i] == p.end);
            }
            if (!found) missingPlays_.push_back(p.name);
        }
        const float always = 2 * kShowLength;
        g_timeline.add(new ProbeEffect([this] { frameStart(); }), 0, -1.0f, always);
        for (int layer : {1, 2, 3})
            g_timeline.add(new ProbeEffect([this, layer] { afterSceneLayer(layer); }), layer, -1.0f, always);
    }

    // After each show frame, before the swap: GL errors (the first frame's
    // include the loading screen's), the saturated share, the contact sheet.
    bool frameEnd(const showplayer::ShowFrame& frame) {
        if (frame.index == 0) {
            firstFrame();
            frames_.push_back(FrameRecord{});
            frames_.back().t = frame.showTime;
        }
        FrameRecord& f = frames_.back();
        f.error = glGetError();
        while (glGetError() != GL_NO_ERROR) {
        }
        if (band_.pixels() == 0) return true;
        const std::vector<uint8_t> rgba = readBand(GL_RGBA, GL_UNSIGNED_BYTE, 4);
        size_t saturated = 0;
        for (size_t i = 0; i < band_.pixels(); ++i)
            saturated += rgba[i * 4] >= kSaturatedLevel && rgba[i * 4 + 1] >= kSaturatedLevel &&
                         rgba[i * 4 + 2] >= kSaturatedLevel;
        f.saturated = static_cast<double>(saturated) / band_.pixels();
        if (f.t >= nextSheetTime_ && f.t < kShowLength) {
            char label[16];
            std::snprintf(label, sizeof label, "%ds", static_cast<int>(nextSheetTime_));
            sheet_.add(showcheck::fromGlRows(rgba, band_.width, band_.height), label);
            nextSheetTime_ += kSheetEvery;
        }
        return true;
    }

    std::string buildDir_, dataDir_;
    MusicSpectrum music_;
    Band band_;
    std::vector<std::string> missingPlays_;
    std::vector<FrameRecord> frames_;
    float nextSheetTime_ = 0.0f;
    showcheck::ContactSheet sheet_{8, 160, 80};
};

// Per 15-second stretch: the frames, the worst uncovered and saturated shares.
struct Stretch {
    int frames = 0, sceneFrames = 0, uniformFrames = 0, checkedFrames = 0;
    double maxUncovered = 0, maxSaturated = 0, sumSaturated = 0;
};

}  // namespace

TEST_F(WholeShowTest, PlaysFromLoadingScreenToTheEndWithAFilledWatchableBand) {
    showplayer::ShowOptions options;
    options.dataFolder = dataDir_;
    options.width = kWindowWidth;
    options.height = kWindowHeight;
    options.sound = false;  // the spectrum comes from the music file, frame by frame
    options.framesPerSecond = kFramesPerSecond;
    showplayer::ShowResult result;
    std::string error;
    ASSERT_TRUE(showplayer::playShow(
        options, [this](const showplayer::ShowFrame& frame) { return frameEnd(frame); }, &result, &error))
        << error;
    EXPECT_EQ(result.exitCode, 0);

    // The band and the script as the checks assume them.
    EXPECT_EQ(band_.width, 640);
    EXPECT_EQ(band_.height, 320);
    EXPECT_TRUE(missingPlays_.empty()) << "the script has no entry for the scene part " << missingPlays_.front();
    EXPECT_EQ(frames_.size(), static_cast<size_t>(result.frames));
    EXPECT_GE(result.frames, static_cast<int>(kShowLength * kFramesPerSecond)) << "two frames a second to the end";

    for (const auto& box : result.messageBoxes)
        ADD_FAILURE() << "message box \"" << box.caption << "\": " << box.text;

    std::vector<Stretch> stretches(static_cast<size_t>(std::ceil(kShowLength / kStretch)));
    int errorFrames = 0, uncoveredFrames = 0, uniformFrames = 0, saturatedFrames = 0;
    for (const FrameRecord& f : frames_) {
        if (f.t > kShowLength) continue;
        Stretch& s = stretches[std::min(stretches.size() - 1, static_cast<size_t>(f.t / kStretch))];
        ++s.frames;
        if (f.error != GL_NO_ERROR && errorFrames++ < 5)
            ADD_FAILURE() << "GL error 0x" << std::hex << f.error << std::dec << " in the frame at " << f.t << " s";
        if (f.scenePlays) {
            ++s.sceneFrames;
            s.maxUncovered = std::max(s.maxUncovered, f.uncovered);
            if (f.uncovered > kMaxUncoveredShare && uncoveredFrames++ < 5)
                ADD_FAILURE() << "at " << f.t << " s the scene leaves " << 100 * f.uncovered << "% of the band uncovered";
            if (f.lumaRange <= kUniformLumaRange) {
                ++s.uniformFrames;
                if (uniformFrames++ < 5)
                    ADD_FAILURE() << "at " << f.t << " s the scene's band is uniform (luma range " << f.lumaRange << ")";
            }
        }
        if (!inOwnFade(f.t)) {
            ++s.checkedFrames;
            s.maxSaturated = std::max(s.maxSaturated, f.saturated);
            s.sumSaturated += f.saturated;
            if (f.saturated > kMaxSaturatedShare && saturatedFrames++ < 5)
                ADD_FAILURE() << "at " << f.t << " s " << 100 * f.saturated << "% of the band is saturated";
        }
    }
    EXPECT_EQ(errorFrames, 0) << "frames with a GL error";
    EXPECT_EQ(uncoveredFrames, 0) << "scene frames with part of the band uncovered";
    EXPECT_EQ(uniformFrames, 0) << "scene frames with a uniform band";
    EXPECT_EQ(saturatedFrames, 0) << "frames outside the script's fades with more than " << 100 * kMaxSaturatedShare
                                  << "% of the band saturated";

    // The figures, printed and kept beside the contact sheet.
    std::string table = "stretch     frames scene  uncovered(max)  saturated(max)  saturated(mean)  uniform\n";
    for (size_t i = 0; i < stretches.size(); ++i) {
        const Stretch& s = stretches[i];
        char line[160];
        std::snprintf(line, sizeof line, "%3d-%3d s   %5d  %5d  %13.3f%%  %13.3f%%  %14.3f%%  %7d\n",
                      static_cast<int>(i * kStretch), static_cast<int>((i + 1) * kStretch), s.frames, s.sceneFrames,
                      100 * s.maxUncovered, 100 * s.maxSaturated,
                      s.checkedFrames ? 100 * s.sumSaturated / s.checkedFrames : 0.0, s.uniformFrames);
        table += line;
    }
    std::printf("%s", table.c_str());
    const std::string figures = buildDir_ + "/show-figures.txt";
    if (FILE* out = std::fopen(figures.c_str(), "w")) {
        std::fputs(table.c_str(), out);
        std::fclose(out);
    }
    const std::string sheetPath = buildDir_ + "/show-contact-sheet.png";
    EXPECT_TRUE(sheet_.writePng(sheetPath, &error)) << error;
    EXPECT_EQ(sheet_.size(), static_cast<size_t>(kShowLength / kSheetEvery)) << "a frame every 5 s";
    std::printf("contact sheet: %s\nfigures: %s\n", sheetPath.c_str(), figures.c_str());
}
