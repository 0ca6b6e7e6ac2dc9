// libFuzzer harness over the archive reader: the input is taken as a whole
// archive file, listed, and every listed member (up to a few) is extracted, both
// through RarArchive and through DataArchive::readFile.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "resources/DataArchive.h"
#include "resources/RarArchive.h"

namespace {

std::string g_dir;

void removeWorkFiles() {
    std::remove((g_dir + "/scenes.dat").c_str());
    rmdir(g_dir.c_str());
}

bool writeInput(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void checkBlock(int result, char* buffer, int size) {
    if (result == 0) {
        if (buffer != nullptr || size != 0) std::abort();  // a failure must leave nothing behind
        return;
    }
    if (buffer == nullptr || size < 0) std::abort();
    // Touch every byte so that a short block shows under the sanitizers.
    volatile unsigned char sum = 0;
    for (int i = 0; i < size; ++i) sum = static_cast<unsigned char>(sum + static_cast<unsigned char>(buffer[i]));
    std::free(buffer);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    g_dir = std::string(base) + "/zz_fuzz_rar_" + std::to_string(getpid());
    mkdir(g_dir.c_str(), 0700);
    // DataArchive finds its archive by data file name in the working directory.
    if (chdir(g_dir.c_str()) != 0) std::abort();
    std::atexit(removeWorkFiles);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = g_dir + "/scenes.dat";
    if (!writeInput(path, data, size)) return 0;

    RarArchive rar;
    rar.allocate = std::malloc;
    rar.release = std::free;
    int count = rar.list(path.c_str());
    if (count != static_cast<int>(rar.listing.size())) std::abort();
    for (int i = 0; i < count && i < 4; ++i) {
        char* buffer = nullptr;
        int got = -1;
        int r = rar.extract(&buffer, &got, rar.listing[static_cast<size_t>(i)].name.c_str(), path.c_str(), nullptr);
        checkBlock(r, buffer, got);
    }

    DataArchive archive;
    if (archive.open("SCENES.DAT") != (count > 0 ? 1 : 0)) std::abort();
    std::string name = count > 0 ? rar.listing.back().name : std::string("scene.ksf");
    char* buffer = reinterpret_cast<char*>(1);
    int got = -1;
    int r = archive.readFile(name, &buffer, &got);
    checkBlock(r, buffer, got);
    return 0;
}
