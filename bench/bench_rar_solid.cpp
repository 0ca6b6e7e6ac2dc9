// Start-up reads of a data archive whose members are solid: DataArchive::open and
// a readFile of every member, on writer-made archives of 10 and 20 members of
// 2 MB, solid and not solid (the same data). Reports the time of the whole pass
// and per read, and the ratio of solid to non-solid at the end. The archives are
// dated an hour back, as data made before the program runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "resources/DataArchive.h"
#include "tools/writers/RarWriter.h"

namespace {

using namespace rarwriter;

// Each member is 2u << 20 = 2,097,152 bytes, and readFile results are checked against the sizes
// the writer reports, not against this constant.
constexpr size_t kMemberSize = 2u << 20;

struct BenchArchive {
    std::string dir;
    std::vector<std::string> names;
    std::vector<size_t> sizes;
    bool ok = false;
};

// Sets both access and modification time (flags 0) to the current time minus 3600 s, and returns
// false if utimensat fails, which leaves the archive's ok flag unset.
bool dateBack(const std::string& path) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    timespec times[2] = {{now.tv_sec - 3600, 0}, {now.tv_sec - 3600, 0}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// Members of scene-like text; each shares a stretch with the one before, as
// scene files made by one exporter do.
std::map<std::pair<int, bool>, BenchArchive> g_made;

// Builds each (count, solid) archive once and caches it in g_made; std::map references stay valid
// across later insertions, so callers can hold the returned entry. A failed build is cached as
// well, with ok false, and later calls return it without trying again.
const BenchArchive& benchArchive(int count, bool solid) {
    std::map<std::pair<int, bool>, BenchArchive>& made = g_made;
    auto key = std::make_pair(count, solid);
    auto it = made.find(key);
    if (it != made.end()) return it->second;
    BenchArchive& b = made[key];
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, not a
    // literal.
    char pattern[] = "/tmp/zz_bench_rar_solid_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return b;
    b.dir = pattern;
    std::vector<Member> members;
    for (int i = 0; i < count; ++i) {
        Member m;
        m.name = "scenes\\part" + std::to_string(i) + ".ksf";
        m.compressed = true;
        m.data = textLikeData(kMemberSize, static_cast<uint32_t>(1000 + i));
        if (i > 0) {
            const Bytes& previous = members.back().data;
            // Overwrites the first 100000 bytes of this member with the last 100000 of the
            // previous one; this needs members of at least 100000 bytes.
            std::copy(previous.end() - 100000, previous.end(), m.data.begin());
        }
        members.push_back(std::move(m));
    }
    Options options;
    options.solid = solid;
    Built built = writeArchive(members, options);
    const std::string path = b.dir + "/scenes.dat";
    // Names and sizes are filled only after the file is written and dated, so a failure leaves
    // them empty and ok false.
    if (!writeFile(path, built.archive) || !dateBack(path)) return b;
    for (size_t i = 0; i < members.size(); ++i) {
        b.names.push_back(members[i].name);
        // The size checked after each read is taken from the writer's contents, which are assumed
        // to be in member order.
        b.sizes.push_back(built.contents[i].size());
    }
    std::fprintf(stderr, "%s archive of %d members: %.1f MB packed\n", solid ? "solid" : "non-solid", count,
                 static_cast<double>(built.archive.size()) / 1e6);
    b.ok = true;
    return b;
}

// Args: member count, solid (0/1), order (0 forwards, 1 backwards).
void BM_ReadEveryMember(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool solid = state.range(1) != 0;
    const bool backwards = state.range(2) != 0;
    // Each configuration is created on its first use, so the packed-size line on stderr appears
    // once per configuration.
    const BenchArchive& a = benchArchive(count, solid);
    char cwd[4096];
    // The working directory is saved before chdir so that it can be restored at the end; the
    // archive is then opened by its relative name.
    if (!a.ok || getcwd(cwd, sizeof cwd) == nullptr || chdir(a.dir.c_str()) != 0) {
        state.SkipWithError("no archive");
        return;
    }
    // Both totals run over every iteration; for example, 5 iterations of 20 members with 2 s spent
    // reading give per_read_ms = 2000 / 100 = 20.
    double slowest = 0, reading = 0;
    for (auto _ : state) {
        // A new DataArchive is made each iteration, so open and every read fall inside the timed
        // loop.
        DataArchive archive;
        if (archive.open("scenes.dat") != 1) {
            state.SkipWithError("open failed");
            break;
        }
        for (int k = 0; k < count; ++k) {
            // Backwards with count 10 reads index 9 first (k = 0) and index 0 last.
            const size_t i = static_cast<size_t>(backwards ? count - 1 - k : k);
            char* buffer = nullptr;
            int size = 0;
            auto t0 = std::chrono::steady_clock::now();
            // Only the readFile call is timed; the buffer it returns is released with std::free.
            int r = archive.readFile(a.names[i], &buffer, &size);
            double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            reading += t;
            if (t > slowest) slowest = t;
            if (r != 1 || static_cast<size_t>(size) != a.sizes[i]) {
                state.SkipWithError("readFile failed");
                std::free(buffer);
                break;
            }
            benchmark::DoNotOptimize(buffer);
            std::free(buffer);
        }
    }
    state.counters["per_read_ms"] = reading * 1e3 / (static_cast<double>(state.iterations()) * count);
    state.counters["slowest_read_ms"] = slowest * 1e3;
    // Counts kMemberSize per read, so one iteration over 20 members is 20 × 2,097,152 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count * static_cast<int64_t>(kMemberSize));
    if (chdir(cwd) != 0) state.SkipWithError("chdir back");
}

// 2 × 2 × 2 = 8 runs; with MinTime, names end in "/min_time:1.000", and main rebuilds exactly this
// form.
BENCHMARK(BM_ReadEveryMember)
    ->ArgsProduct({{10, 20}, {0, 1}, {0, 1}})
    ->ArgNames({"members", "solid", "backwards"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// Prints solid / non-solid time for each member count and order after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps the adjusted real time of each run that had no error and at least one iteration, keyed
    // by full name, then passes the runs on so the normal table still prints.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (!r.error_occurred && r.iterations > 0) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* members : {"10", "20"}) {
        for (const char* backwards : {"0", "1"}) {
            auto name = [&](const char* solid) {
                return std::string("BM_ReadEveryMember/members:") + members + "/solid:" + solid +
                       "/backwards:" + backwards + "/min_time:1.000";
            };
            // A ratio is printed only if both the solid and the non-solid runs were recorded and
            // the non-solid time is above zero.
            auto s = reporter.times.find(name("1"));
            auto n = reporter.times.find(name("0"));
            if (s != reporter.times.end() && n != reporter.times.end() && n->second > 0) {
                std::printf("%s members, %s: solid %.1f ms, non-solid %.1f ms, ratio %.2f\n", members,
                            backwards[0] == '1' ? "backwards" : "forwards", s->second, n->second,
                            s->second / n->second);
            }
        }
    }
    // Entries whose mkdtemp failed have an empty dir and are skipped; the file is removed first
    // because rmdir only removes an empty directory.
    for (const auto& made : g_made) {
        if (made.second.dir.empty()) continue;
        std::remove((made.second.dir + "/scenes.dat").c_str());
        rmdir(made.second.dir.c_str());
    }
    benchmark::Shutdown();
    return 0;
}
