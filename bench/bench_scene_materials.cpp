// Per-frame costs of the animated materials: the particle noise texture's update
// (turbulence over 32 x 32 texels, 5 octaves, and the re-upload), and one video
// frame of the video material (decode, stretch to 256 x 256, swap, upload) for a
// few codecs and source sizes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ExtensionLoader.h"
#include "scene/NoiseTexture.h"
#include "scene/VideoTextureMaterial.h"
#include "tools/headless/GlHarness.h"
#include "tools/writers/AviWriter.h"

namespace {

bool haveGl(benchmark::State& state) {
    std::string why;
    if (!testgl::ensureContext(&why)) {
        state.SkipWithError(("no OpenGL: " + why).c_str());
        return false;
    }
    g_extensionLoader.load();
    return true;
}

void BM_NoiseTextureUpdate(benchmark::State& state) {
    if (!haveGl(state)) return;
    const int side = static_cast<int>(state.range(0));
    NoiseTexture texture("particle sys smoke", side, side);
    texture.load();
    float z = 0.0f;
    for (auto _ : state) {
        z += 0.005f * 0.02f;  // the scene parts' time x 0.005 at a 20 ms frame
        texture.update(&z);
    }
    glFinish();
    state.counters["texels/s"] =
        benchmark::Counter(static_cast<double>(side) * side, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NoiseTextureUpdate)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

// A data folder with one clip per (codec, size), written once.
struct VideoFolder {
    std::filesystem::path root;
    VideoFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zz_bench_video_XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        root = mkdtemp(buf.data());
        std::filesystem::create_directories(root / "textures");
    }
    ~VideoFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

const char* const kCodecs[] = {"mpeg4", "mjpeg", "rawvideo"};

void BM_VideoFrameUpload(benchmark::State& state) {
    if (!haveGl(state)) return;
    static VideoFolder folder;
    const std::string codec = kCodecs[state.range(0)];
    const int width = static_cast<int>(state.range(1));
    const int height = width * 3 / 4;
    const std::string name = codec + "_" + std::to_string(width) + ".AVI";
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.root);
    if (!std::filesystem::exists("textures/" + name)) {
        testavi::Options o;
        o.width = width;
        o.height = height;
        o.frames = 50;
        o.codec = codec;
        o.gop = 25;
        testavi::writeAvi("textures/" + name, o);
    }
    VideoTextureMaterial material("screen");
    material.colourMapName = strdup(name.c_str());
    material.load();
    std::filesystem::current_path(previous);
    if (material.failed) {
        state.SkipWithError("the clip did not open");
        return;
    }
    float seconds = 0.0f;
    for (auto _ : state) {
        seconds += 0.04f;  // one new frame every update: the decoder's steady cost
        material.update(&seconds);
    }
    glFinish();
    state.SetLabel(codec + " " + std::to_string(width) + "x" + std::to_string(height));
}
BENCHMARK(BM_VideoFrameUpload)
    ->ArgsProduct({{0, 1, 2}, {320, 640}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
