// The whole show, in-process, over the sample data set: every frame at 30 per
// show-second on the offscreen context, timed to glFinish, at 640 x 480 and
// 1024 x 768. Prints, per 15-second stretch and for the whole run, the median,
// p99 and worst frame time, and reports the time from Start to the first show
// frame and the peak resident memory of each run. The renderer's thread count
// is whatever LP_NUM_THREADS says.
//
//   bench_show [--data=FOLDER] [--sizes=640,1024] [--until=SECONDS] [--fps=N]
//              [--hashes=FILE] [--frames=FILE] [benchmark flags]
//
// Without --data the sample data set is written into a temporary folder first.
// --until leaves each show early (for profiling one stretch). The noise tables
// are seeded with a fixed number instead of the calendar time, so every run
// draws the same frames: --hashes writes a hash of each frame's pixels (one
// line per frame: size, index, show time, hash), to compare two builds
// picture for picture (the timings of such a run mean nothing). --frames
// writes every frame's time (size, show time, wall ms, CPU ms) to find which
// frames make a stretch's p99.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resources/Noise.h"
#include "core/GlApi.h"
#include "tools/headless/ShowPlayer.h"
#include "tools/sample-data/SampleData.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kStretch = 15.0f;  // seconds of show time per table row
constexpr double kStallMs = 100.0;
constexpr int kNoiseSeed = 20011;

std::string g_dataFolder;
float g_until = 1e9f;
int g_framesPerSecond = 30;
std::FILE* g_hashes = nullptr;
std::FILE* g_frameTimes = nullptr;

// FNV-1a over the pixels of the whole client area.
uint64_t frameHash(int width, int height) {
    static std::vector<uint8_t> pixels;
    pixels.resize(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : pixels) h = (h ^ b) * 1099511628211ull;
    return h;
}

struct Frame {
    float showTime;
    double ms;     // wall time since the previous frame was finished
    double cpuMs;  // process CPU time (every renderer thread) over the same span
    double rssMb;  // resident memory after the frame
};

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Nearest-rank percentile of sorted values.
double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0.0;
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

struct Summary {
    size_t frames = 0;
    double median = 0, p99 = 0, worst = 0;
};

Summary summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    Summary s;
    s.frames = ms.size();
    s.median = percentile(ms, 0.5);
    s.p99 = percentile(ms, 0.99);
    s.worst = ms.empty() ? 0.0 : ms.back();
    return s;
}

// Resident memory high-water mark of this process, in MB; the mark can be
// brought down to the current size between runs.
double statusMb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0) return std::atof(line.c_str() + length) / 1024.0;
    }
    return 0.0;
}
double peakResidentMb() { return statusMb("VmHWM:"); }
void resetPeakResident() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_Show(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    for (auto _ : state) {
        resetPeakResident();
        std::vector<Frame> frames;
        double startToFirst = 0.0;  // seconds
        Clock::time_point last;
        double lastCpu = 0.0;
        const Clock::time_point start = Clock::now();
        showplayer::ShowOptions options;
        options.dataFolder = g_dataFolder;
        options.width = width;
        options.height = height;
        options.framesPerSecond = g_framesPerSecond;
        noiseSeed(kNoiseSeed);
        int glErrors = 0;
        showplayer::ShowResult result;
        std::string error;
        const bool played = showplayer::playShow(
            options,
            [&](const showplayer::ShowFrame& frame) {
                glFinish();
                const Clock::time_point now = Clock::now();
                if (frame.index == 0) {
                    startToFirst = std::chrono::duration<double>(now - start).count();
                } else {
                    frames.push_back({frame.showTime, std::chrono::duration<double, std::milli>(now - last).count(),
                                      processCpuMs() - lastCpu, statusMb("VmRSS:")});
                }
                while (glGetError() != GL_NO_ERROR) ++glErrors;
                if (g_hashes) {
                    std::fprintf(g_hashes, "%dx%d %d %.3f %016llx\n", width, height, frame.index, frame.showTime,
                                 static_cast<unsigned long long>(frameHash(width, height)));
                }
                last = Clock::now();  // the bench's own work is not the next frame's
                lastCpu = processCpuMs();
                return frame.showTime < g_until;
            },
            &result, &error);
        if (!played) {
            state.SkipWithError(error.c_str());
            return;
        }
        const double peakMb = peakResidentMb();
        if (g_frameTimes) {
            for (const Frame& f : frames) {
                std::fprintf(g_frameTimes, "%dx%d %.3f %.2f %.2f\n", width, height, f.showTime, f.ms, f.cpuMs);
            }
            std::fflush(g_frameTimes);
        }

        std::printf("\n%d x %d, LP_NUM_THREADS=%s, %zu frames, %d GL errors, %zu message boxes\n", width, height,
                    std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(unset)", frames.size() + 1,
                    glErrors, result.messageBoxes.size());
        std::printf("%-13s %7s %9s %9s %9s %7s %9s %7s\n", "stretch (s)", "frames", "median", "p99", "worst", ">20ms",
                    "cpu/frame", "rss MB");
        // 15-second stretches; the frames past 315 s join the last one.
        const float end = std::min(g_until, 315.0f);
        for (float from = 0.0f; from < end; from += kStretch) {
            const float to = from + kStretch >= end ? 1e9f : from + kStretch;
            std::vector<double> ms;
            size_t over = 0;
            double cpu = 0.0, rss = 0.0;
            for (const Frame& f : frames) {
                if (f.showTime >= from && f.showTime < to) {
                    ms.push_back(f.ms);
                    over += f.ms > 20.0;
                    cpu += f.cpuMs;
                    rss = std::max(rss, f.rssMb);
                }
            }
            if (ms.empty()) continue;
            const Summary s = summarise(ms);
            std::printf("%5.0f-%-7.0f %7zu %9.2f %9.2f %9.2f %7zu %9.2f %7.0f\n", from,
                        std::min(from + kStretch, 315.0f), s.frames, s.median, s.p99, s.worst, over,
                        cpu / static_cast<double>(ms.size()), rss);
        }
        std::vector<double> all;
        size_t stalls = 0;
        double cpuTotal = 0.0;
        for (const Frame& f : frames) {
            all.push_back(f.ms);
            cpuTotal += f.cpuMs;
            stalls += f.ms > kStallMs;
        }
        std::vector<Frame> worst = frames;
        std::sort(worst.begin(), worst.end(), [](const Frame& a, const Frame& b) { return a.ms > b.ms; });
        worst.resize(std::min<size_t>(worst.size(), 8));
        std::printf("worst frames:");
        // The CPU time beside it tells the program's own work from a wait for the machine.
        for (const Frame& f : worst) std::printf(" %.1f ms (cpu %.1f) at %.3f s;", f.ms, f.cpuMs, f.showTime);
        std::printf("\n");
        const Summary whole = summarise(all);
        std::printf("%-13s %7zu %9.2f %9.2f %9.2f %7s %9.2f\n", "whole", whole.frames, whole.median, whole.p99,
                    whole.worst, "", cpuTotal / static_cast<double>(std::max<size_t>(frames.size(), 1)));
        std::printf("Start to first show frame: %.2f s; peak resident memory: %.0f MB; frames over %.0f ms: %zu\n",
                    startToFirst, peakMb, kStallMs, stalls);
        std::fflush(stdout);

        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.counters["median_ms"] = whole.median;
        state.counters["p99_ms"] = whole.p99;
        state.counters["worst_ms"] = whole.worst;
        state.counters["stalls"] = static_cast<double>(stalls);
        state.counters["start_s"] = startToFirst;
        state.counters["peak_MB"] = peakMb;
    }
}

// A file the run writes into, or null after saying why it cannot be.
std::FILE* openOutput(const char* path) {
    std::FILE* file = std::fopen(path, "w");
    if (!file) std::fprintf(stderr, "bench_show: cannot write %s\n", path);
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::vector<int> sizes = {640, 1024};
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--data=", 0) == 0) {
            g_dataFolder = arg.substr(7);
        } else if (arg.rfind("--fps=", 0) == 0) {
            g_framesPerSecond = std::atoi(arg.c_str() + 6);
        } else if (arg.rfind("--hashes=", 0) == 0) {
            if (!(g_hashes = openOutput(arg.c_str() + 9))) return 1;
        } else if (arg.rfind("--frames=", 0) == 0) {
            if (!(g_frameTimes = openOutput(arg.c_str() + 9))) return 1;
        } else if (arg.rfind("--until=", 0) == 0) {
            g_until = std::strtof(arg.c_str() + 8, nullptr);
        } else if (arg.rfind("--sizes=", 0) == 0) {
            sizes.clear();
            for (const char* p = arg.c_str() + 8; *p;) {
                char* end = nullptr;
                sizes.push_back(static_cast<int>(std::strtol(p, &end, 10)));
                p = *end == ',' ? end + 1 : end;
                if (end == p && *p) break;
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    std::string temporary;
    if (g_dataFolder.empty()) {
        char folder[] = "/tmp/zz-show-data-XXXXXX";
        if (!mkdtemp(folder)) {
            std::fprintf(stderr, "bench_show: no temporary folder\n");
            return 1;
        }
        temporary = g_dataFolder = folder;
        std::string error;
        if (!sampledata::writeDataSet(g_dataFolder, &error)) {
            std::fprintf(stderr, "bench_show: sample data: %s\n", error.c_str());
            return 1;
        }
    }
    g_dataFolder = std::filesystem::absolute(g_dataFolder).string();

    for (int size : sizes) {
        const int height = size == 640 ? 480 : size == 800 ? 600 : 768;
        benchmark::RegisterBenchmark(("BM_Show/" + std::to_string(size) + "x" + std::to_string(height)).c_str(),
                                     BM_Show)
            ->Args({size, height})
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_hashes) std::fclose(g_hashes);
    if (!temporary.empty()) std::filesystem::remove_all(temporary);
    return 0;
}
