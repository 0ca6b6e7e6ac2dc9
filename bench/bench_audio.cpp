// Per-frame cost of the audio stand-in: one spectrum request (copy of the
// audible window and the FFT), the decoder with and without rate conversion,
// and the CPU share of decoding and mixing while the dummy device plays.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/bass/Mp3Stream.h"
#include "platform/bass/bass.h"
#include "platform/bass/spectrum.h"
#include "tools/writers/Mp3Writer.h"

namespace {

constexpr int kDeviceRate = 44100;
constexpr size_t kFrameOfVideo = kDeviceRate / 50;  // device frames in one 20 ms frame

// Music-like input: a few tones and some noise, in a temporary data folder.
class MusicFolder {
public:
    MusicFolder() {
        char tmpl[] = "/tmp/zz_bench_audio_XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        dir_ = tmpl;
        if (chdir(dir_.c_str()) != 0 || system("mkdir -p music") != 0) std::abort();
        for (int rate : {44100, 48000}) write(rate);
    }
    ~MusicFolder() {
        const std::string rm = "rm -rf '" + dir_ + "'";
        if (system(rm.c_str()) != 0) std::fprintf(stderr, "cannot remove %s\n", dir_.c_str());
    }
    static std::string name(int rate) { return "music/music" + std::to_string(rate) + ".mp3"; }

private:
    static void write(int rate) {
        const size_t frames = static_cast<size_t>(rate) * 10;
        std::vector<float> s(frames * 2);
        unsigned seed = 1;
        for (size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            seed = seed * 214013u + 2531011u;
            const double noise = ((seed >> 16) & 0x7FFF) / 32767.0 - 0.5;
            const double v = 0.3 * std::sin(6.2831853 * 110 * t) + 0.2 * std::sin(6.2831853 * 880 * t) +
                             0.1 * std::sin(6.2831853 * 3520 * t) + 0.1 * noise;
            s[i * 2] = static_cast<float>(v);
            s[i * 2 + 1] = static_cast<float>(0.8 * v);
        }
        if (!testmp3::writeMp3(name(rate), s, rate, 2, 192)) std::abort();
    }
    std::string dir_;
};

MusicFolder& music() {
    static MusicFolder folder;
    return folder;
}

bool openPlaying(HSTREAM* stream) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    music();
    if (!BASS_Init(-1, kDeviceRate, 16, nullptr)) return false;
    *stream = BASS_StreamCreateFile(FALSE, MusicFolder::name(44100).c_str(), 0, 0, 2);
    if (!*stream || !BASS_Start() || !BASS_StreamPlay(*stream, 0, 0)) {
        BASS_Free();
        return false;
    }
    return true;
}

void BM_ChannelGetData(benchmark::State& state) {
    HSTREAM stream = 0;
    if (!openPlaying(&stream)) {
        state.SkipWithError("no audio device");
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the window fill with music
    float spectrum[bass::kSpectrumBins];
    for (auto _ : state) {
        benchmark::DoNotOptimize(BASS_ChannelGetData(stream, spectrum, BASS_DATA_FFT512));
        benchmark::ClobberMemory();
    }
    BASS_Free();
}
BENCHMARK(BM_ChannelGetData);

void BM_SpectrumOnly(benchmark::State& state) {
    std::vector<float> window(bass::kFftLength * 2);
    for (size_t i = 0; i < window.size(); ++i) window[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
    float spectrum[bass::kSpectrumBins];
    for (auto _ : state) {
        bass::computeSpectrum(window.data(), bass::kFftLength, 2, bass::kFftLength, spectrum);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SpectrumOnly);

// Decoding 20 ms of output, from a file at the device's rate and from one that
// needs conversion.
void BM_DecodeFrameOfVideo(benchmark::State& state) {
    music();
    const int fileRate = static_cast<int>(state.range(0));
    std::unique_ptr<bass::Mp3Stream> stream =
        bass::Mp3Stream::open(std::fopen(MusicFolder::name(fileRate).c_str(), "rb"), kDeviceRate);
    if (!stream) {
        state.SkipWithError("cannot open the music");
        return;
    }
    std::vector<float> out(kFrameOfVideo * 2);
    for (auto _ : state) {
        if (stream->render(out.data(), kFrameOfVideo) < kFrameOfVideo) {
            state.PauseTiming();
            stream->rewind();
            state.ResumeTiming();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrameOfVideo));
}
BENCHMARK(BM_DecodeFrameOfVideo)->Arg(44100)->Arg(48000);

double processCpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The whole process's CPU time per 20 ms of playback while this thread only
// sleeps: SDL's audio thread decoding and mixing, and its driver's overhead.
void BM_PlaybackCpuPerFrame(benchmark::State& state) {
    HSTREAM stream = 0;
    if (!openPlaying(&stream)) {
        state.SkipWithError("no audio device");
        return;
    }
    const double cpuStart = processCpuSeconds();
    for (auto _ : state) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double cpu = processCpuSeconds() - cpuStart;
    state.counters["cpu_ms_per_20ms"] = benchmark::Counter(cpu * 1000.0 / static_cast<double>(state.iterations()));
    BASS_Free();
}
BENCHMARK(BM_PlaybackCpuPerFrame)->Iterations(100)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
