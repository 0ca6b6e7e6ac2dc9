// Loading N 512 x 512 textures through the texture manager (file read, decode,
// mipmaps, upload) against libjpeg-turbo decoding the same files and nothing
// else. The "ratio" counter is texture path time / bare decode time, so the
// texture path's own overhead shows.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "resources/TextureManager.h"
#include "tools/headless/GlHarness.h"
#include "tools/writers/JpegWriter.h"

namespace {

constexpr int kSize = 512;
// Arguments above this would index past names in decodeAll and loadAll.
constexpr int kMaxFiles = 16;

// A data folder with kMaxFiles distinct pictures in textures/, made once.
struct Fixture {
    std::filesystem::path root;
    // Bare file names; callers add the "textures/" prefix or use a search path.
    std::vector<std::string> names;

    Fixture() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zz_bench_textures_XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        root = mkdtemp(buf.data());
        std::filesystem::create_directories(root / "textures");
        for (int i = 0; i < kMaxFiles; ++i) {
            // The i terms make each picture different; for example, x = 10, y = 2, i = 1 gives red
            // (30 + 2 + 17) & 255 = 49, green (8 × 5 + 1) = 41 and blue 0 + 31 = 31.
            testjpeg::Picture p = testjpeg::colourPicture(kSize, kSize, [i](int x, int y) {
                return testjpeg::Rgb{static_cast<uint8_t>((x * 3 + y + i * 17) & 255),
                                     static_cast<uint8_t>(((x ^ y) * 5 + i) & 255),
                                     static_cast<uint8_t>((x * y / 64 + i * 31) & 255)};
            });
            testjpeg::Options options;
            options.quality = 90;
            std::string name = "pic" + std::to_string(i) + ".jpg";
            testjpeg::writeJpeg((root / "textures" / name).string(), p, options);
            names.push_back(name);
        }
        // Every later relative path ("textures/...") depends on this chdir, so fixture() must run
        // before any decode or load.
        std::filesystem::current_path(root);
    }
    ~Fixture() {
        // The error_code overload keeps remove_all from throwing inside the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// A function-local static is built on the first call, which writes all 16 files, and is destroyed
// at exit, which removes the folder.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void bareDecode(const std::string& path, std::vector<uint8_t>* pixels) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // 512 × 512 × 3 = 786,432 bytes of RGB for each file.
    pixels->resize(static_cast<size_t>(cinfo.output_width) * cinfo.output_height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels->data() + static_cast<size_t>(cinfo.output_scanline) * cinfo.output_width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

// The timing includes reading each file from disk as well as decoding it; one pixel buffer is
// reused for all files.
double decodeAll(int n) {
    std::vector<uint8_t> pixels;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) bareDecode("textures/" + fixture().names[i], &pixels);
    benchmark::DoNotOptimize(pixels.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double loadAll(int n, bool mipmaps) {
    TextureManager manager;
    manager.addSearchPath("textures");
    std::vector<GLuint> ids;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) ids.push_back(manager.load(fixture().names[i], mipmaps, GL_RGB));
    // glFinish before stopping the clock so that uploads and mipmap work are counted; release
    // happens after the timing and is not counted.
    glFinish();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (GLuint id : ids) manager.release(id);
    return seconds;
}

void BM_BareDecode(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    fixture();
    for (auto _ : state) state.SetIterationTime(decodeAll(n));
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_TextureLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool mipmaps = state.range(1) != 0;
    fixture();
    if (!testgl::ensureContext()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    double texture = 0, bare = 0;
    for (auto _ : state) {
        double t = loadAll(n, mipmaps);
        state.SetIterationTime(t);
        texture += t;
        // The bare decode is run here so that both totals cover the same iterations; with 0.12 s
        // of loading and 0.04 s of decoding, ratio = 3.0.
        state.PauseTiming();
        bare += decodeAll(n);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ratio"] = bare > 0 ? texture / bare : 0;
}

}  // namespace

BENCHMARK(BM_BareDecode)->Arg(1)->Arg(4)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);
// 3 × 2 = 6 runs, with mipmaps on before off for each n.
BENCHMARK(BM_TextureLoad)
    ->ArgsProduct({{1, 4, 16}, {1, 0}})
    ->ArgNames({"n", "mipmaps"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
