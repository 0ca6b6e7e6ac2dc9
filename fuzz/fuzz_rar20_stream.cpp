// libFuzzer harness aimed at the RAR 2.0 unpacker: the input (after a 4-byte
// prefix) is the packed data of one or two compressed members, wrapped in
// well-formed headers, so mutations land in the bit stream rather than in the
// archive structure. Two members make a solid archive.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resources/RarArchive.h"

namespace {

std::string g_path;

void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

void addMember(std::vector<uint8_t>& out, const char* name, const uint8_t* data, size_t size, uint32_t unpacked,
               bool solid) {
    std::vector<uint8_t> h;
    put16(h, 0);
    h.push_back(0x74);
    put16(h, 0x8000 | (solid ? 0x0010 : 0));
    put16(h, 33);
    put32(h, static_cast<uint32_t>(size));
    put32(h, unpacked);
    h.push_back(0);
    put32(h, 0);  // CRC: an intact decode of fuzz data is not expected
    put32(h, 0);
    h.push_back(20);
    h.push_back(0x33);
    put16(h, 1);
    put32(h, 0x20);
    h.push_back(static_cast<uint8_t>(name[0]));
    out.insert(out.end(), h.begin(), h.end());
    out.insert(out.end(), data, data + size);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    g_path = std::string(base) + "/zz_fuzz_rar20_" + std::to_string(getpid()) + ".rar";
    std::atexit([] { std::remove(g_path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    bool two = (data[0] & 1) != 0;
    uint32_t unpacked = (static_cast<uint32_t>(data[1]) | static_cast<uint32_t>(data[2]) << 8) * 8u;
    size_t split = two ? (size - 4) * data[3] / 255 : size - 4;
    const uint8_t* body = data + 4;

    std::vector<uint8_t> archive = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
    put16(archive, 0);
    archive.push_back(0x73);
    put16(archive, two ? 0x0008 : 0);
    put16(archive, 13);
    put16(archive, 0);
    put32(archive, 0);
    addMember(archive, "a", body, split, unpacked, false);
    if (two) addMember(archive, "b", body + split, size - 4 - split, unpacked, true);

    std::FILE* f = std::fopen(g_path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(archive.data(), 1, archive.size(), f);
    std::fclose(f);

    RarArchive rar;
    rar.allocate = std::malloc;
    rar.release = std::free;
    char* buffer = reinterpret_cast<char*>(1);
    int got = -1;
    int r = rar.extract(&buffer, &got, two ? "b" : "a", g_path.c_str(), nullptr);
    if (r == 0 && (buffer != nullptr || got != 0)) std::abort();
    if (r == 1) std::free(buffer);
    return 0;
}
