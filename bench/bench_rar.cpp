// Decode throughput of DataArchive::readFile on a large writer-made archive
// (LZ-heavy and audio members, about 22 MB unpacked), against libunarr decoding
// the same archive in the same run. Prints the throughput ratio at the end.
#include <benchmark/benchmark.h>
#include <unarr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "resources/DataArchive.h"
#include "tools/writers/RarWriter.h"

namespace {

using namespace rarwriter;

// The archive and what it should unpack to. names[i] and contents[i] are the i-th member in write
// order, totalBytes is the sum of the unpacked sizes, and ok is set only once the file is on disk
// and both lists are filled.
struct BenchArchive {
    std::string dir;
    std::string path;
    std::vector<std::string> names;
    std::vector<Bytes> contents;
    uint64_t totalBytes = 0;
    bool ok = false;
};

const BenchArchive& benchArchive() {
    // A function-local static filled once by the lambda. Any failure returns b with ok false, and
    // later calls get that same value without retrying. dir stays empty only when mkdtemp failed.
    static BenchArchive a = [] {
        BenchArchive b;
        char pattern[] = "/tmp/zz_bench_rar_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return b;
        b.dir = pattern;
        b.path = b.dir + "/scenes.dat";
        std::vector<Member> members;
        // Four text-like members of 4u << 20 = 4,194,304 bytes each, seeded 100 to 103.
        for (int i = 0; i < 4; ++i) {
            Member m;
            m.name = "scene" + std::to_string(i) + ".ksf";
            m.compressed = true;
            m.data = textLikeData(4u << 20, static_cast<uint32_t>(100 + i));
            members.push_back(std::move(m));
        }
        // Two audio members, of 2 and 4 channels, each made from 3u << 20 bytes of source. Each
        // token list starts with the channel tables, followed by the tokens of the sample bytes.
        for (int channels : {2, 4}) {
            Member m;
            m.name = "audio" + std::to_string(channels) + ".raw";
            m.compressed = true;
            m.tokens.push_back(audioTables(static_cast<uint32_t>(channels)));
            std::vector<Token> t = audioBytes(audioLikeData(3u << 20, channels, static_cast<uint32_t>(channels)));
            m.tokens.insert(m.tokens.end(), t.begin(), t.end());
            members.push_back(std::move(m));
        }
        Built built = writeArchive(members);
        if (!writeFile(b.path, built.archive)) return b;
        // The expected sizes come from built.contents rather than from the members, since audio
        // members carry tokens instead of data.
        for (size_t i = 0; i < members.size(); ++i) {
            b.names.push_back(members[i].name);
            b.totalBytes += built.contents[i].size();
        }
        b.contents = std::move(built.contents);
        std::fprintf(stderr, "bench archive: %zu members, %.1f MB unpacked, %.1f MB packed\n", b.names.size(),
                     static_cast<double>(b.totalBytes) / 1e6, static_cast<double>(built.archive.size()) / 1e6);
        b.ok = true;
        return b;
    }();
    return a;
}

void BM_ReadFile(benchmark::State& state) {
    const BenchArchive& a = benchArchive();
    if (!a.ok) {
        state.SkipWithError("no archive");
        return;
    }
    char cwd[4096];
    // The working directory is saved for restoring at the end, because open is given a name
    // relative to the archive's folder.
    if (getcwd(cwd, sizeof cwd) == nullptr || chdir(a.dir.c_str()) != 0) {
        state.SkipWithError("chdir");
        return;
    }
    DataArchive archive;
    if (archive.open("scenes.dat") != 1) {
        state.SkipWithError("open failed");
    }
    for (auto _ : state) {
        for (size_t i = 0; i < a.names.size(); ++i) {
            char* buffer = nullptr;
            int size = 0;
            // Every iteration reads all members. On a failure or a size mismatch, break leaves the
            // member loop and SkipWithError ends the timed loop. The buffer is freed on both
            // paths.
            if (archive.readFile(a.names[i], &buffer, &size) != 1 ||
                static_cast<size_t>(size) != a.contents[i].size()) {
                state.SkipWithError("readFile failed");
                std::free(buffer);
                break;
            }
            benchmark::DoNotOptimize(buffer);
            std::free(buffer);
        }
    }
    // For example, 10 iterations of a 22 MB archive report 220 MB processed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(a.totalBytes));
    if (chdir(cwd) != 0) state.SkipWithError("chdir back");
}

void BM_Unarr(benchmark::State& state) {
    const BenchArchive& a = benchArchive();
    if (!a.ok) {
        state.SkipWithError("no archive");
        return;
    }
    std::vector<char> buffer;
    // libunarr warns on stderr about the writer's two bytes of slack after
    // each member's last symbol; keep the table readable.
    std::fflush(stderr);
    // Descriptor 2 is saved, then pointed at /dev/null for the whole loop. The flush before it
    // sends text buffered so far to the real stderr.
    int savedStderr = dup(2);
    std::FILE* devNull = std::fopen("/dev/null", "w");
    if (devNull != nullptr) dup2(fileno(devNull), 2);
    for (auto _ : state) {
        // Opening and parsing run inside every iteration here, while BM_ReadFile opens its archive
        // once, before timing.
        ar_stream* stream = ar_open_file(a.path.c_str());
        ar_archive* ar = stream != nullptr ? ar_open_rar_archive(stream) : nullptr;
        if (ar == nullptr) {
            if (stream != nullptr) ar_close(stream);
            state.SkipWithError("libunarr cannot open the archive");
            break;
        }
        size_t index = 0;
        bool good = true;
        // Entries are checked against contents by position. The index bound skips the comparison
        // for entries beyond the written members.
        while (ar_parse_entry(ar)) {
            size_t size = ar_entry_get_size(ar);
            buffer.resize(size);
            if (!ar_entry_uncompress(ar, buffer.data(), size) ||
                (index < a.contents.size() && std::memcmp(buffer.data(), a.contents[index].data(), size) != 0)) {
                good = false;
                break;
            }
            benchmark::DoNotOptimize(buffer.data());
            ++index;
        }
        ar_close_archive(ar);
        ar_close(stream);
        // An archive with fewer or more entries than were written also counts as a failure.
        if (!good || index != a.names.size()) {
            state.SkipWithError("libunarr failed to decode the archive");
            break;
        }
    }
    // Flushed before restoring, so libunarr's buffered warnings still go to /dev/null.
    std::fflush(stderr);
    if (savedStderr >= 0) {
        dup2(savedStderr, 2);
        close(savedStderr);
    }
    if (devNull != nullptr) std::fclose(devNull);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(a.totalBytes));
}

BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Unarr)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the throughput of each run to print the ratio after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Rates are keyed by the run name cut at its first '/'. For example,
    // "BM_ReadFile/min_time:2.000" becomes "BM_ReadFile". Runs with an error are left out, so main
    // then prints that the ratio is unavailable.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            auto it = r.counters.find("bytes_per_second");
            if (!r.error_occurred && it != r.counters.end()) {
                std::string name = r.benchmark_name();
                rates[name.substr(0, name.find('/'))] = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Written before the runs, so that a profiler limited to one benchmark's
    // function counts the decoding alone.
    benchArchive();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A ratio above 1 means readFile decoded faster. The check theirs->second > 0 keeps the
    // division defined.
    auto ours = reporter.rates.find("BM_ReadFile");
    auto theirs = reporter.rates.find("BM_Unarr");
    if (ours != reporter.rates.end() && theirs != reporter.rates.end() && theirs->second > 0) {
        std::printf("readFile %.1f MB/s, libunarr %.1f MB/s, ratio %.2f\n", ours->second / 1e6, theirs->second / 1e6,
                    ours->second / theirs->second);
    } else {
        std::printf("ratio unavailable (a run failed)\n");
    }
    // Only the archive file is created in the folder, so removing it first leaves rmdir an empty
    // directory.
    const BenchArchive& a = benchArchive();
    if (!a.dir.empty()) {
        std::remove(a.path.c_str());
        rmdir(a.dir.c_str());
    }
    benchmark::Shutdown();
    return 0;
}
