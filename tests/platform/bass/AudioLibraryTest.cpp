// The audio library's nine calls over SDL's dummy driver: the device list,
// opening and shutting down, MP3 streams that play and show their tone in the
// spectrum, and bad files and handles.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/bass/bass.h"
#include "platform/bass/spectrum.h"
#include "platform/bass/testcontrol.h"
#include "tools/writers/Mp3Writer.h"

namespace {

// Device rate every test opens at unless it names another.
constexpr int kRate = 44100;
constexpr int kToneBin = 40;  // 1722.66 Hz at 44100 frames per second
// Setting the tone to the centre frequency of bin kToneBin for an analysis of bass::kFftLength
// frames keeps its energy in that one bin, which is what peakBin checks; the frequency is the same
// whatever the file's rate, so every ToneCase expects the same bin.
constexpr double kToneHz = kToneBin * static_cast<double>(kRate) / bass::kFftLength;
// Peak amplitude of the sine; the spectrum at the tone bin is expected within 0.1 of it.
constexpr double kToneAmplitude = 0.5;
// Frames after a play call by which the device's queued buffers have surely
// sounded and a whole analysis window of the new stream is audible.
constexpr int64_t kSettled = 8192;

// Counts entries of /proc/self/task other than "." and "..", one per thread of this process, or 0
// if the directory cannot be opened; tests compare it before BASS_Init and after BASS_Free to
// catch a leftover audio thread.
int threadCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

std::vector<std::string> deviceList() {
    std::vector<std::string> names;
    char* text = nullptr;
    // Walks numbers upward until the first failing description, capped at 1000 so the loop ends
    // even if no call fails; a null text is stored as an empty name, which the device-list test
    // rejects.
    for (DWORD n = 0; n < 1000 && BASS_GetDeviceDescription(n, &text); ++n) names.emplace_back(text ? text : "");
    return names;
}

std::vector<float> spectrum(HSTREAM stream, DWORD* result = nullptr) {
    // Prefilled with 7.0 as a sentinel, so a refused call can be seen to leave the buffer
    // untouched.
    std::vector<float> bins(bass::kSpectrumBins, 7.0f);
    // The return value is the byte count written, kSpectrumBins floats on success and 0 on
    // refusal; it is stored only when the caller asks for it.
    const DWORD r = BASS_ChannelGetData(stream, bins.data(), BASS_DATA_FFT512);
    if (result) *result = r;
    return bins;
}

int peakBin(const std::vector<float>& bins) {
    // Index of the first largest bin; a tie goes to the lowest index.
    return static_cast<int>(std::max_element(bins.begin(), bins.end()) - bins.begin());
}

// Polls until `done` holds or `seconds` pass; the dummy driver plays in real time.
template <typename F>
bool waitFor(F done, double seconds = 5.0) {
    // steady_clock keeps wall-clock changes from stretching or cutting the wait; done is always
    // checked at least once, and false is returned only after the deadline has passed with done
    // still false.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Each test runs in a data folder of its own, since test cases run in parallel.
class AudioLibrary : public ::testing::Test {
protected:
    // Saves the working directory, makes a fresh folder with mkdtemp, moves into it and creates
    // music/, so relative names such as music/tone.mp3 resolve inside this test's own folder.
    void SetUp() override {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        oldDir_ = buf;
        // mkdtemp replaces the six X characters in place, so tmpl then holds the real folder name.
        char tmpl[] = "/tmp/zz_bass_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dataDir_ = tmpl;
        ASSERT_EQ(chdir(dataDir_.c_str()), 0);
        ASSERT_EQ(system("mkdir -p music"), 0);
    }
    void TearDown() override {
        // Called whatever the test did, its result ignored, so a library left open by a failed
        // assertion does not carry over into the next test.
        BASS_Free();
        if (chdir(oldDir_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << oldDir_;
        const std::string rm = "rm -rf '" + dataDir_ + "'";
        if (system(rm.c_str()) != 0) ADD_FAILURE() << rm;
    }

    // A tone at the centre of spectrum bin kToneBin of a 44100 Hz device.
    static void writeTone(const std::string& path, double seconds, int rate = kRate, int channels = 2) {
        // frames is seconds * rate truncated, e.g. 0.6 s at 22050 Hz gives 13230 frames.
        const size_t frames = static_cast<size_t>(seconds * rate);
        ASSERT_TRUE(testmp3::writeMp3(path, testmp3::sineWave(kToneHz, kToneAmplitude, rate, channels, frames), rate,
                                      channels));
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file as bytes; a missing file gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void writeFile(const std::string& path, const std::string& bytes) {
        // An empty string writes an empty file.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::string oldDir_;
    std::string dataDir_;
};

// Device numbers must run from 0 with no gaps, and numbers past the first failing one must fail as
// well.
TEST_F(AudioLibrary, DeviceListEndsAtTheFirstZeroWithoutGaps) {
    const std::vector<std::string> names = deviceList();
    ASSERT_GE(names.size(), 1u) << "the dummy driver has an output";
    for (const std::string& name : names) EXPECT_FALSE(name.empty());
    char* text = nullptr;
    for (DWORD n : {0u, 1u, 10u, 999u}) {
        if (n < names.size()) continue;
        // Probes numbers past the end, e.g. with one device it tries 2, 11 and 1000; n values
        // below the list size are skipped.
        EXPECT_FALSE(BASS_GetDeviceDescription(static_cast<DWORD>(names.size()) + n, &text));
    }
    EXPECT_EQ(deviceList(), names) << "the same list on a second walk";

    // Every listed number opens, and so does the default output.
    for (int device = -1; device < static_cast<int>(names.size()); ++device) {
        EXPECT_TRUE(BASS_Init(device, kRate, 16, nullptr)) << "device " << device;
        // deviceRate reports the rate the opened device runs at.
        EXPECT_GT(basstest::deviceRate(), 0);
        EXPECT_TRUE(BASS_Free());
    }
    EXPECT_FALSE(BASS_Init(static_cast<int>(names.size()), kRate, 16, nullptr)) << "one past the list";
    EXPECT_FALSE(BASS_Init(-2, kRate, 16, nullptr));
}

TEST_F(AudioLibrary, InitFailsWithoutADevice) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = old ? old : "";
    // SDL reads the driver name from this variable, and an unknown name leaves no device to open.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    EXPECT_FALSE(BASS_Init(-1, kRate, 16, nullptr));
    EXPECT_FALSE(BASS_Init(0, kRate, 16, nullptr));
    char* text = nullptr;
    EXPECT_FALSE(BASS_GetDeviceDescription(0, &text)) << "no driver lists no device";
    // BASS_Free fails when no BASS_Init has succeeded.
    EXPECT_FALSE(BASS_Free());
    // Restores the old value, or its absence, so the next Init finds the dummy driver again.
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
    EXPECT_TRUE(BASS_Init(-1, kRate, 16, nullptr)) << "works again once there is a driver";
}

TEST_F(AudioLibrary, CallsOutsideAnOpenLibraryDoNothing) {
    writeTone("music/tone.mp3", 0.2);
    // A stream cannot be created before BASS_Init and gets the zero handle.
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, "music/tone.mp3", 0, 0, 2), 0u) << "before BASS_Init";
    EXPECT_FALSE(BASS_Start());
    EXPECT_FALSE(BASS_Stop());
    EXPECT_FALSE(BASS_Free());
    ASSERT_TRUE(BASS_Init(-1, kRate, 16, nullptr));
    // A second Init while open fails but leaves the library open, as the Free after it succeeds.
    EXPECT_FALSE(BASS_Init(-1, kRate, 16, nullptr)) << "already open";
    EXPECT_TRUE(BASS_Free());
}

TEST_F(AudioLibrary, BadHandlesReturnZeroAndTouchNothing) {
    writeTone("music/tone.mp3", 0.2);
    ASSERT_TRUE(BASS_Init(-1, kRate, 16, nullptr));
    const HSTREAM freed = BASS_StreamCreateFile(FALSE, "music/tone.mp3", 0, 0, 2);
    ASSERT_NE(freed, 0u);
    BASS_StreamFree(freed);
    const HSTREAM live = BASS_StreamCreateFile(FALSE, "music/tone.mp3", 0, 0, 2);
    ASSERT_NE(live, 0u);
    // The second creation must get a fresh handle, so an old handle cannot reach a newer stream.
    EXPECT_NE(live, freed) << "a freed handle is not handed out again";

    // The zero handle, a freed handle and one never issued (live + 1000) must all be refused.
    for (HSTREAM bad : {HSTREAM{0}, freed, live + 1000}) {
        EXPECT_FALSE(BASS_StreamPlay(bad, 0, 0)) << bad;
        DWORD result = 1;
        const std::vector<float> bins = spectrum(bad, &result);
        EXPECT_EQ(result, 0u) << bad;
        EXPECT_TRUE(std::all_of(bins.begin(), bins.end(), [](float v) { return v == 7.0f; })) << "buffer untouched";
        // Freeing a bad handle must not disturb the live stream, which is checked at the end.
        BASS_StreamFree(bad);
    }
    // Other data requests and a missing buffer are refused too.
    std::vector<float> bins(bass::kSpectrumBins, 7.0f);
    // An unknown data flag is refused; only the BASS_DATA_FFT512 request is served.
    EXPECT_EQ(BASS_ChannelGetData(live, bins.data(), 0x80000000u), 0u);
    EXPECT_EQ(BASS_ChannelGetData(live, nullptr, BASS_DATA_FFT512), 0u);
    // The refused requests left the buffer untouched.
    EXPECT_EQ(bins[0], 7.0f);
    DWORD result = 0;
    spectrum(live, &result);
    EXPECT_EQ(result, bass::kSpectrumBins * sizeof(float)) << "the live stream still answers";
}

TEST_F(AudioLibrary, MissingEmptyOrDamagedFilesGiveNoStream) {
    writeTone("music/good.mp3", 0.5);
    const std::string good = readFile("music/good.mp3");
    ASSERT_GT(good.size(), 2000u);
    writeFile("music/empty.mp3", "");
    // The first 200 bytes of a valid file: a start with too little to decode.
    writeFile("music/header_only.mp3", good.substr(0, 200));
    writeFile("music/text.mp3", "This is not an MP3 file at all, only some words.\n");
    std::string noise(8192, '\0');
    // A fixed-seed linear congruential sequence gives the same 8192 bytes on every run; each byte
    // is taken from the state shifted right by 23.
    unsigned seed = 12345;
    for (char& c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 23);
    }
    writeFile("music/noise.mp3", noise);
    // A valid file outside the data folder, reached both by ".." and by its absolute /tmp path
    // below, must be refused: names that leave the folder give no stream even when the file is
    // good.
    writeFile("../zz_bass_outside.mp3", good);
    // A directory whose name ends in .mp3.
    ASSERT_EQ(system("mkdir -p music/folder.mp3"), 0);

    ASSERT_TRUE(BASS_Init(-1, kRate, 16, nullptr));
    for (const char* name : {"music/missing.mp3", "music/empty.mp3", "music/header_only.mp3", "music/text.mp3",
                             "music/noise.mp3", "music/folder.mp3", "../zz_bass_outside.mp3", "/tmp/zz_bass_outside.mp3",
                             ""}) {
        // Every one of these names, the empty one included, gives the zero handle.
        EXPECT_EQ(BASS_StreamCreateFile(FALSE, name, 0, 0, 2), 0u) << name;
    }
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, nullptr, 0, 0, 2), 0u);
    std::remove("../zz_bass_outside.mp3");

    // The good file opens, also under a Windows-style name; only whole files
    // by name are streamed.
    EXPECT_NE(BASS_StreamCreateFile(FALSE, "music/good.mp3", 0, 0, 2), 0u);
    // Backslashes and differences of case still reach music/good.mp3.
    EXPECT_NE(BASS_StreamCreateFile(FALSE, "MUSIC\\Good.MP3", 0, 0, 2), 0u);
    // TRUE as the first argument streams from memory, which is refused.
    EXPECT_EQ(BASS_StreamCreateFile(TRUE, good.data(), 0, static_cast<DWORD>(good.size()), 2), 0u);
    // A nonzero offset into the file is refused.
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, "music/good.mp3", 100, 0, 2), 0u);
}

TEST_F(AudioLibrary, DamageAfterTheStartPlaysWhatCanBeDecoded) {
    writeTone("music/good.mp3", 1.0);
    std::string bytes = readFile("music/good.mp3");
    std::string cut = bytes.substr(0, bytes.size() / 2);
    // Keeps the first half of the file and flips bits in every seventh byte of that half's second
    // half, so only about the first quarter of the tone decodes cleanly.
    for (size_t i = cut.size() / 2; i < cut.size(); i += 7) cut[i] = static_cast<char>(cut[i] ^ 0x5A);
    writeFile("music/cut.mp3", cut);

    ASSERT_TRUE(BASS_Init(-1, kRate, 16, nullptr));
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, "music/cut.mp3", 0, 0, 2);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_StreamPlay(stream, 0, 0));
    const int64_t start = basstest::audibleFrame();
    // It plays on to its end and falls silent; nothing breaks on the way.
    ASSERT_TRUE(waitFor([&] { return basstest::audibleFrame() > start + kRate; }));
    ASSERT_TRUE(waitFor([&] {
        const std::vector<float> bins = spectrum(stream);
        return *std::max_element(bins.begin(), bins.end()) == 0.0f;
    }));
}

// The file's own sample rate and channel count; the device stays at kRate.
struct ToneCase {
    int fileRate;
    int channels;
};

class AudioTone : public AudioLibrary, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(AudioTone, PlaysFromTheStartAndShowsItsToneInTheSpectrum) {
    const ToneCase c = GetParam();
    writeTone("music/tone.mp3", 0.6, c.fileRate, c.channels);

    // Counted before Init, so any thread the library starts must be gone again after Free.
    const int baseline = threadCount();
    ASSERT_TRUE(BASS_Init(-1, kRate, 16, nullptr));
    // The device runs at the requested rate, which the bin arithmetic relies on.
    ASSERT_EQ(basstest::deviceRate(), kRate);
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, "music/tone.mp3", 0, 0, 2);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_Start());

    // Not yet played: nothing audible.
    DWORD result = 0;
    // A stream that is created but not yet played still answers with a full buffer, all zeros.
    std::vector<float> bins = spectrum(stream, &result);
    EXPECT_EQ(result, bass::kSpectrumBins * sizeof(float));
    EXPECT_EQ(*std::max_element(bins.begin(), bins.end()), 0.0f);

    for (int round = 0; round < 2; ++round) {  // the second play starts from the beginning again
        // A play after the stream has ended starts again from the first frame, so the second round
        // expects the same tone.
        ASSERT_TRUE(BASS_StreamPlay(stream, 0, 0));
        // audibleFrame counts device frames that have sounded; every wait is measured from it.
        const int64_t start = basstest::audibleFrame();
        // The tone sounds once the buffers queued before the play have drained;
        // well after that (and well before its end) the spectrum shows it.
        ASSERT_TRUE(waitFor([&] { return basstest::audibleFrame() > start + kSettled; }));
        bins = spectrum(stream);
        EXPECT_EQ(peakBin(bins), kToneBin) << "round " << round;
        EXPECT_NEAR(bins[kToneBin], kToneAmplitude, 0.1) << "round " << round;
        // Bin 120, three times the tone's frequency, must stay quiet.
        EXPECT_LT(bins[kToneBin * 3], 0.05f);

        const int64_t before = basstest::audibleFrame();
        // The audible position keeps moving while the 0.6 s file plays.
        ASSERT_TRUE(waitFor([&] { return basstest::audibleFrame() > before; })) << "the position advances";
        // After the last frame has sounded, the spectrum falls to silence.
        ASSERT_TRUE(waitFor([&] {
            bins = spectrum(stream);
            return *std::max_element(bins.begin(), bins.end()) == 0.0f;
        })) << "round " << round;
    }

    EXPECT_TRUE(BASS_Stop());
    BASS_StreamFree(stream);
    EXPECT_TRUE(BASS_Free());
    // With the stream and the library freed, the thread count is back to its baseline.
    EXPECT_EQ(threadCount(), baseline) << "no audio thread is left";
}

// Mono and stereo at 44100 Hz and stereo at 48000 and 22050 Hz, all played on a 44100 Hz device.
INSTANTIATE_TEST_SUITE_P(Files, AudioTone,
                         ::testing::Values(ToneCase{44100, 2}, ToneCase{44100, 1}, ToneCase{48000, 2},
                                           ToneCase{22050, 2}),
                         [](const ::testing::TestParamInfo<ToneCase>& info) {
                             // Builds names such as 48000Hz_stereo, since parameterised test names
                             // may hold only letters, digits and underscores.
                             return std::to_string(info.param.fileRate) + "Hz_" +
                                    (info.param.channels == 1 ? "mono" : "stereo");
                         });

TEST_F(AudioLibrary, TheAudibleFrameLagsWhatTheDeviceHasTaken) {
    // Frames the device has taken are still queued in its buffer before they
    // sound, so at any device rate the audible frame is behind the frames taken.
    writeTone("music/tone.mp3", 1.0);
    for (int rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        // The same check at a second device rate.
        ASSERT_TRUE(BASS_Init(-1, static_cast<DWORD>(rate), 16, nullptr));
        ASSERT_EQ(basstest::deviceRate(), rate);
        const HSTREAM stream = BASS_StreamCreateFile(FALSE, "music/tone.mp3", 0, 0, 2);
        ASSERT_NE(stream, 0u);
        ASSERT_TRUE(BASS_StreamPlay(stream, 0, 0));
        const int64_t start = basstest::audibleFrame();
        ASSERT_TRUE(waitFor([&] { return basstest::audibleFrame() > start + kSettled; }));
        for (int i = 0; i < 20; ++i) {
            // Read in this order, the frames taken can only have grown meanwhile.
            const int64_t audible = basstest::audibleFrame();
            const int64_t taken = basstest::framesTaken();
            // Strictly behind: frames taken must never be audible yet at the moment they are
            // taken.
            EXPECT_LT(audible, taken) << "sample " << i;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        BASS_StreamFree(stream);
        // Each round frees the library, so the next round's Init succeeds.
        ASSERT_TRUE(BASS_Free());
    }
}

TEST_F(AudioLibrary, StopHoldsThePositionAndStartResumes) {
    writeTone("music/tone.mp3", 3.0);
    ASSERT_TRUE(BASS_Init(-1, kRate, 16, nullptr));
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, "music/tone.mp3", 0, 0, 2);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_Start());
    ASSERT_TRUE(BASS_StreamPlay(stream, 0, 0));
    const int64_t start = basstest::audibleFrame();
    ASSERT_TRUE(waitFor([&] { return basstest::audibleFrame() > start + kSettled; }));

    // After Stop neither counter moves over the 100 ms that follow.
    ASSERT_TRUE(BASS_Stop());
    const int64_t taken = basstest::framesTaken();
    const int64_t held = basstest::audibleFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(basstest::framesTaken(), taken) << "output stopped";
    EXPECT_EQ(basstest::audibleFrame(), held);
    // The spectrum still shows the tone: what sounded last, not silence.
    EXPECT_EQ(peakBin(spectrum(stream)), kToneBin) << "the spectrum of what sounded last";

    ASSERT_TRUE(BASS_Start());
    // Once BASS_Start is called, framesTaken grows again.
    ASSERT_TRUE(waitFor([&] { return basstest::framesTaken() > taken; })) << "output resumed";
}

TEST_F(AudioLibrary, FreeReleasesEveryStreamAndCanBeOpenedAgain) {
    writeTone("music/tone.mp3", 2.0);
    const int baseline = threadCount();
    ASSERT_TRUE(BASS_Init(-1, kRate, 16, nullptr));
    const HSTREAM a = BASS_StreamCreateFile(FALSE, "music/tone.mp3", 0, 0, 2);
    const HSTREAM b = BASS_StreamCreateFile(FALSE, "music/tone.mp3", 0, 0, 2);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_TRUE(BASS_StreamPlay(a, 0, 0));
    ASSERT_TRUE(BASS_StreamPlay(b, 0, 0));
    // The 50 ms pause lets both streams start playing before Free is called.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Free succeeds with streams still playing and ends the audio thread.
    EXPECT_TRUE(BASS_Free()) << "with streams still playing";
    EXPECT_EQ(threadCount(), baseline);
    DWORD result = 1;
    // Handles issued before Free are dead afterwards: no data and no play.
    spectrum(a, &result);
    EXPECT_EQ(result, 0u);
    EXPECT_FALSE(BASS_StreamPlay(b, 0, 0));

    // The library opens again, and a new stream is created and plays.
    ASSERT_TRUE(BASS_Init(-1, kRate, 16, nullptr));
    const HSTREAM c = BASS_StreamCreateFile(FALSE, "music/tone.mp3", 0, 0, 2);
    EXPECT_NE(c, 0u);
    EXPECT_TRUE(BASS_StreamPlay(c, 0, 0));
}

}  // namespace
