// Writes the seed corpora of the fuzz harnesses into a folder, one subfolder per
// reader: ksf, kmf, jpeg, avi, mp3. Usage: fuzz_seed_writer <folder>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz/FuzzFixtures.h"
#include "tools/writers/JpegWriter.h"

namespace fs = std::filesystem;

namespace {

// The folder is made before the empty check, so an empty seed list leaves an empty folder and
// counts as a failure; with ok &= a failed write does not stop the remaining ones.
bool writeAll(const fs::path& folder, const std::vector<fuzzfixtures::Seed>& seeds) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (seeds.empty()) {
        std::fprintf(stderr, "fuzz_seed_writer: no seeds for %s\n", folder.c_str());
        return false;
    }
    bool ok = true;
    for (const auto& [name, bytes] : seeds) ok &= testjpeg::writeFile((folder / name).string(), bytes);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    // The avi and mp3 seed builders get this scratch folder, which is removed after all sets are
    // written, whether or not they succeeded.
    const fs::path scratch = root / "scratch";
    std::error_code ec;
    fs::create_directories(scratch, ec);
    bool ok = writeAll(root / "ksf", fuzzfixtures::ksfSeeds());
    ok &= writeAll(root / "kmf", fuzzfixtures::kmfSeeds());
    ok &= writeAll(root / "jpeg", fuzzfixtures::jpegSeeds());
    ok &= writeAll(root / "avi", fuzzfixtures::aviSeeds(scratch.string()));
    ok &= writeAll(root / "mp3", fuzzfixtures::mp3Seeds(scratch.string()));
    fs::remove_all(scratch, ec);
    // Exits 0 only when every set was written, 1 otherwise, and 2 on a wrong argument count.
    return ok ? 0 : 1;
}
