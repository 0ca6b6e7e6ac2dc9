// The RAR archive reader. All header fields are decoded from bytes with
// little-endian helpers and every size is checked against the file before it is
// trusted: a damaged or truncated archive gives a clean failure.
#include "resources/RarArchive.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/crt/DataFile.h"
#include "resources/Rar20Decoder.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define RAR_CRC_FOLDING 1
#endif

const unsigned char kRarMark[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
const unsigned char kAlternativeMark[7] = {'T', 'h', 'y', 'r', 'm', 'o', '!'};

namespace {

constexpr unsigned char kFileHead = 0x74;
constexpr unsigned char kSubBlock = 0x77;

constexpr uint16_t kMainSolid = 0x0008;
constexpr uint16_t kFileSolid = 0x0010;
constexpr uint16_t kLongBlock = 0x8000;  // a data area of packed size bytes follows

constexpr unsigned char kMethodStored = 0x30;
constexpr unsigned char kMinUnpackVersion = 13;
constexpr unsigned char kMaxUnpackVersion = 20;

constexpr int kMarkSize = 7;
constexpr int kMainHeaderSize = 13;
constexpr int kFileHeaderSize = 32;
constexpr int kBlockHeaderMin = 7;
constexpr size_t kMaxName = 259;

// A RAR 2.0 symbol takes at least one bit and yields at most 260 bytes: no
// member unpacks to more than this many bytes per packed byte (plus one symbol).
constexpr uint64_t kMaxExpansion = 8 * 260;
constexpr uint64_t kLongestMatch = 260;

uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

struct FileHeader {
    unsigned char type = 0;
    uint16_t flags = 0;
    uint16_t headerSize = 0;
    uint32_t packedSize = 0;
    uint32_t unpackedSize = 0;
    unsigned char hostOs = 0;
    uint32_t fileCrc = 0;
    uint32_t fileTime = 0;
    unsigned char unpackVersion = 0;
    unsigned char method = 0;
    uint16_t nameSize = 0;  // as stored
    uint32_t attributes = 0;
    char name[kMaxName + 1] = {};
    size_t keptNameSize = 0;
    int64_t blockStart = 0;
    int64_t nextBlock = 0;
    int64_t dataStart = 0;
};

// The file an archive was read from, as the file system describes it. Equal
// identities of a file that had settled (below) mean equal contents.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;  // nanoseconds since the epoch
    int64_t changed = 0;   // nanoseconds since the epoch
    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size && modified == o.modified &&
               changed == o.changed;
    }
};

// A file modified this recently may be written again within the same tick of
// the file system's clock, which would leave its identity unchanged: what was
// read from it is not kept. (A rewrite of a settled file gives it a new
// modification time, or a new change time where the old one is put back.)
constexpr int64_t kSettledNanoseconds = 2000000000;

// Unpacked members kept for a later read, at most this many bytes in all.
constexpr size_t kKeptBudget = 64u << 20;

// What the reader keeps of the last archive it read, while its file stays as
// it was: the file headers (walked once), and for a solid archive the point the
// decoder's state has reached and the members it unpacked on its way to a
// later one. Reads of a solid archive in any order thus decode each member
// about once instead of every member before each one again.
struct ArchiveCache {
    bool valid = false;
    std::string path;
    FileIdentity identity;
    uint16_t mainFlags = 0;
    std::vector<FileHeader> headers;  // every file header of the walk, in order
    // The decoder holds the state a walk from the start has after decoding the
    // member of this index (its compressed members before it decoded in order);
    // -1: the state belongs to nothing that can be continued.
    int decodedThrough = -1;
    std::vector<char*> kept;  // per header: its unpacked bytes, or null
    size_t keptBytes = 0;
};

// The reader's working state: one list or extract at a time.
struct WorkState {
    std::string archivePath;
    char soughtName[kMaxName + 1] = {};
    char password[255] = {};
    std::FILE* file = nullptr;
    int64_t fileSize = 0;
    uint16_t mainFlags = 0;
    bool found = false;
    char* output = nullptr;
    int* sizeVariable = nullptr;
    // The window lives from the first call that needs one to the end of the
    // process; the functions that made it also make and release kept members.
    unsigned char* window = nullptr;
    void* (*windowAllocate)(size_t) = nullptr;
    void (*windowRelease)(void*) = nullptr;
    rar20::Rar20Decoder decoder;
    ArchiveCache cache;
    std::vector<FileHeader> walked;  // headers of an archive that is not cached
};

// Never destroyed: the data archive's destructor may run after this file's
// statics are gone. The window and kept blocks stay reachable through it.
WorkState& work() {
    static WorkState* w = new WorkState;
    return *w;
}

struct CrcTables {
    uint32_t t[8][256];
    CrcTables() : t() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[0][i] = c;
        }
        for (int s = 1; s < 8; ++s) {
            for (uint32_t i = 0; i < 256; ++i) {
                t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
            }
        }
    }
};

const CrcTables& crcTables() {
    static const CrcTables tables;
    return tables;
}

bool seekTo(std::FILE* f, int64_t pos) { return fseeko(f, static_cast<off_t>(pos), SEEK_SET) == 0; }

unsigned char upperForMatch(unsigned char c) {
    if (c == '\\' || c == '/') {
        return '_';
    }
    if (c >= 'a' && c <= 'z') {
        return static_cast<unsigned char>(c - 'a' + 'A');
    }
    return c;
}

bool namesMatch(const FileHeader& h, const char* sought) {
    // A name stored longer than the kept 259 bytes is not the name sought.
    if (h.nameSize > kMaxName) {
        return false;
    }
    // Names compare as C strings: a stored name that carries a second, Unicode
    // form after a zero byte is known by its first form.
    size_t n = std::strlen(sought);
    if (n != std::strlen(h.name)) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (upperForMatch(static_cast<unsigned char>(h.name[i])) !=
            upperForMatch(static_cast<unsigned char>(sought[i]))) {
            return false;
        }
    }
    return true;
}

// Tests the mark of the open archive, reads the main header and seeks to the first block.
bool readMainHeader(WorkState& w) {
    unsigned char mark[kMarkSize];
    if (!seekTo(w.file, 0) || std::fread(mark, 1, kMarkSize, w.file) != kMarkSize) {
        return false;
    }
    if (std::memcmp(mark, kRarMark, kMarkSize) != 0 && std::memcmp(mark, kAlternativeMark, kMarkSize) != 0) {
        return false;
    }
    unsigned char main[kMainHeaderSize];
    if (std::fread(main, 1, kMainHeaderSize, w.file) != kMainHeaderSize) {
        return false;
    }
    w.mainFlags = le16(main + 3);
    return seekTo(w.file, kMarkSize + static_cast<int64_t>(le16(main + 5)));
}

// Walks from the current position to the next file header and reads it into
// `f`, leaving the file right after the name. False when the walk has ended.
bool walkToFileHeader(WorkState& w, FileHeader& f) {
    for (;;) {
        int64_t start = static_cast<int64_t>(ftello(w.file));
        unsigned char h[kFileHeaderSize];
        if (start < 0 || std::fread(h, 1, kFileHeaderSize, w.file) != kFileHeaderSize) {
            return false;
        }
        unsigned char type = h[2];
        uint16_t flags = le16(h + 3);
        uint16_t headerSize = le16(h + 5);
        uint32_t packedSize = le32(h + 7);
        if (headerSize < kBlockHeaderMin) {
            return false;
        }
        int64_t next = start + headerSize + ((flags & kLongBlock) != 0 ? static_cast<int64_t>(packedSize) : 0);
        // Positions are signed 32-bit: a block that would end past 2 GiB ends the walk.
        if (next <= start || next > INT32_MAX) {
            return false;
        }
        if (type == kFileHead) {
            uint16_t nameSize = le16(h + 26);
            // The name lies inside the header; the data follows the header.
            if (headerSize < kFileHeaderSize + static_cast<int>(nameSize)) {
                return false;
            }
            size_t keep = nameSize < kMaxName ? nameSize : kMaxName;
            if (std::fread(f.name, 1, keep, w.file) != keep) {
                return false;
            }
            f.name[keep] = '\0';
            f.keptNameSize = keep;
            f.type = type;
            f.flags = flags;
            f.headerSize = headerSize;
            f.packedSize = packedSize;
            f.unpackedSize = le32(h + 11);
            f.hostOs = h[15];
            f.fileCrc = le32(h + 16);
            f.fileTime = le32(h + 20);
            f.unpackVersion = h[24];
            f.method = h[25];
            f.nameSize = nameSize;
            f.attributes = le32(h + 28);
            f.blockStart = start;
            f.nextBlock = next;
            f.dataStart = start + headerSize;
            return true;
        }
        if (type == kSubBlock) {
            seekTo(w.file, start);
            return false;
        }
        if (!seekTo(w.file, next)) {
            return false;
        }
    }
}

void closeArchive(WorkState& w) {
    if (w.file != nullptr) {
        std::fclose(w.file);
        w.file = nullptr;
    }
}

void dropKept(WorkState& w) {
    ArchiveCache& c = w.cache;
    for (char*& block : c.kept) {
        if (block != nullptr) {
            w.windowRelease(block);
            block = nullptr;
        }
    }
    c.keptBytes = 0;
}

void forgetArchive(WorkState& w) {
    dropKept(w);
    ArchiveCache& c = w.cache;
    c.valid = false;
    c.path.clear();
    c.headers.clear();
    c.kept.clear();
    c.decodedThrough = -1;
}

int64_t nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

FileIdentity identityOf(const struct stat& st) {
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = nanoseconds(st.st_mtim);
    id.changed = nanoseconds(st.st_ctim);
    return id;
}

bool settled(const FileIdentity& id) {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
        return false;
    }
    return id.modified < nanoseconds(now) - kSettledNanoseconds;
}

// Opens the archive and gives its file headers in walk order: those kept from
// an earlier call when the file is the one they came from, else those of a new
// walk (kept for later calls when the file has settled). Null when the file
// cannot be opened or is not an archive. The file stays open.
const std::vector<FileHeader>* openArchive(WorkState& w, const char* path) {
    w.file = crt::openRegularFile(path);
    struct stat st {};
    if (w.file == nullptr || fstat(fileno(w.file), &st) != 0 || !S_ISREG(st.st_mode)) {
        return nullptr;
    }
    w.fileSize = static_cast<int64_t>(st.st_size);
    const FileIdentity id = identityOf(st);
    ArchiveCache& c = w.cache;
    if (c.valid && c.identity == id && c.path == path) {
        w.mainFlags = c.mainFlags;
        return &c.headers;
    }
    forgetArchive(w);
    if (!readMainHeader(w)) {
        return nullptr;
    }
    const bool keep = settled(id);
    std::vector<FileHeader>& headers = keep ? c.headers : w.walked;
    headers.clear();
    FileHeader f;
    while (walkToFileHeader(w, f)) {
        headers.push_back(f);
        if (!seekTo(w.file, f.nextBlock)) {
            break;
        }
    }
    if (keep) {
        c.valid = true;
        c.path = path;
        c.identity = id;
        c.mainFlags = w.mainFlags;
        c.kept.assign(headers.size(), nullptr);
    }
    return &headers;
}

// The window, kept from call to call. Made anew (and everything made with the
// old functions let go) when the caller's allocate and release differ.
bool ensureWindow(RarArchive& rar, WorkState& w) {
    if (w.window != nullptr && (w.windowAllocate != rar.allocate || w.windowRelease != rar.release)) {
        dropKept(w);
        w.windowRelease(w.window);
        w.window = nullptr;
    }
    if (w.window == nullptr) {
        w.window = static_cast<unsigned char*>(rar.allocate(rar20::kWindowSize));
        if (w.window == nullptr) {
            return false;
        }
        w.windowAllocate = rar.allocate;
        w.windowRelease = rar.release;
        w.decoder.setWindow(w.window);
        w.cache.decodedThrough = -1;
    }
    return true;
}

// Sizes of the sought member that no intact archive can hold.
bool plausibleSizes(const WorkState& w, const FileHeader& f) {
    if (f.unpackedSize > static_cast<uint32_t>(INT_MAX)) {
        return false;  // the size variable is an int
    }
    if (f.dataStart + static_cast<int64_t>(f.packedSize) > w.fileSize) {
        return false;  // the packed data runs past the end of the file
    }
    if (f.method == kMethodStored) {
        return f.unpackedSize <= f.packedSize;
    }
    return f.unpackedSize <= static_cast<uint64_t>(f.packedSize) * kMaxExpansion + kLongestMatch;
}

bool versionSupported(const FileHeader& f) {
    return f.unpackVersion >= kMinUnpackVersion && f.unpackVersion <= kMaxUnpackVersion;
}

// Decodes one compressed member into the window, with `output` receiving its
// bytes when given. Returns the decoder's result (0: it stopped on damage).
int decodeMember(WorkState& w, const FileHeader& f, bool continues, char* output, int* size, bool copy) {
    rar20::Rar20Decoder& decoder = w.decoder;
    if (!seekTo(w.file, f.dataStart)) {
        return 0;
    }
    decoder.source = w.file;
    decoder.packedLeft = f.packedSize;
    decoder.remaining = f.unpackedSize;
    decoder.output = output;
    decoder.outputLimit = output != nullptr ? f.unpackedSize : 0;
    decoder.outputSize = size;
    decoder.outputIsCopy = copy;
    int result = decoder.unpack(continues && (f.flags & kFileSolid) != 0);
    decoder.source = nullptr;
    decoder.output = nullptr;
    decoder.outputSize = nullptr;
    return result;
}

// A compressed member of a solid archive before the sought one: decoded for the
// state it leaves, and its bytes kept for a later read while the budget allows.
void decodeOnTheWay(RarArchive& rar, WorkState& w, size_t index, bool continues, bool cached) {
    ArchiveCache& c = w.cache;
    const FileHeader& f = (*(cached ? &c.headers : &w.walked))[index];
    char* copy = nullptr;
    if (cached && c.kept[index] == nullptr && c.keptBytes + f.unpackedSize <= kKeptBudget &&
        plausibleSizes(w, f)) {
        copy = static_cast<char*>(rar.allocate(f.unpackedSize != 0 ? f.unpackedSize : 1));
    }
    int copied = 0;
    int result = decodeMember(w, f, continues, copy, &copied, true);
    if (copy == nullptr) {
        return;
    }
    if (result == 1 && !w.decoder.outputDropped && static_cast<uint32_t>(copied) == f.unpackedSize) {
        c.kept[index] = copy;
        c.keptBytes += f.unpackedSize;
    } else {
        rar.release(copy);
    }
}

int extractMember(RarArchive& rar, WorkState& w) {
    const std::vector<FileHeader>* listed = openArchive(w, w.archivePath.c_str());
    if (listed == nullptr || !ensureWindow(rar, w)) {
        return 0;
    }
    const std::vector<FileHeader>& headers = *listed;
    ArchiveCache& c = w.cache;
    const bool cached = listed == &c.headers;
    if (!cached) {
        c.decodedThrough = -1;  // the decoder's state is about to serve another file
    }

    // The first entry whose name matches ends the walk.
    size_t sought = 0;
    while (sought < headers.size() && !namesMatch(headers[sought], w.soughtName)) {
        ++sought;
    }
    if (sought == headers.size()) {
        return 0;
    }
    const FileHeader& f = headers[sought];
    w.found = true;
    const bool solidArchive = (w.mainFlags & kMainSolid) != 0;
    // In a solid archive every member on the way is unpacked, and one of an
    // unpack version outside the supported range ends the extraction.
    if (solidArchive) {
        for (size_t i = 0; i < sought; ++i) {
            if (!versionSupported(headers[i])) {
                return 0;
            }
        }
    }
    if (!plausibleSizes(w, f) || !versionSupported(f)) {
        return 0;
    }

    if (cached && c.kept[sought] != nullptr) {
        // Unpacked on the way to a later member: the bytes are the member's.
        w.output = c.kept[sought];
        c.kept[sought] = nullptr;
        c.keptBytes -= f.unpackedSize;
        *w.sizeVariable = static_cast<int>(f.unpackedSize);
    } else {
        w.output = static_cast<char*>(rar.allocate(f.unpackedSize != 0 ? f.unpackedSize : 1));
        if (w.output == nullptr) {
            return 0;
        }
        *w.sizeVariable = 0;
        if (f.method == kMethodStored) {
            size_t n = f.unpackedSize < f.packedSize ? f.unpackedSize : f.packedSize;
            if (!seekTo(w.file, f.dataStart)) {
                return 0;
            }
            *w.sizeVariable = static_cast<int>(std::fread(w.output, 1, n, w.file));
        } else {
            // The first member decoded never continues state left by anything
            // but the members before it, whatever its solid flag says.
            bool continues = false;
            if (solidArchive) {
                size_t first = 0;
                if (cached && c.decodedThrough >= 0 && static_cast<size_t>(c.decodedThrough) < sought) {
                    first = static_cast<size_t>(c.decodedThrough) + 1;
                    continues = true;
                }
                c.decodedThrough = -1;
                for (size_t i = first; i < sought; ++i) {
                    if (headers[i].method != kMethodStored) {
                        decodeOnTheWay(rar, w, i, continues, cached);
                        continues = true;
                        c.decodedThrough = cached ? static_cast<int>(i) : -1;
                    }
                }
            }
            c.decodedThrough = -1;
            int result = decodeMember(w, f, continues, w.output, w.sizeVariable, false);
            // A decode that stopped leaves other state than a walk past the
            // member would: it cannot be continued.
            if (cached && solidArchive && result == 1) {
                c.decodedThrough = static_cast<int>(sought);
            }
        }
    }
    // Every byte of the member must have been written, and match its CRC.
    if (static_cast<uint32_t>(*w.sizeVariable) != f.unpackedSize) {
        return 0;
    }
    return rarCrc32(w.output, f.unpackedSize) == f.fileCrc ? 1 : 0;
}

}  // namespace

namespace {

uint32_t crcBytes(uint32_t crc, const unsigned char* p, size_t size) {
    const CrcTables& c = crcTables();
    while (size >= 8) {
        uint32_t lo = crc ^ le32(p);
        uint32_t hi = le32(p + 4);
        crc = c.t[7][lo & 0xFF] ^ c.t[6][(lo >> 8) & 0xFF] ^ c.t[5][(lo >> 16) & 0xFF] ^ c.t[4][lo >> 24] ^
              c.t[3][hi & 0xFF] ^ c.t[2][(hi >> 8) & 0xFF] ^ c.t[1][(hi >> 16) & 0xFF] ^ c.t[0][hi >> 24];
        p += 8;
        size -= 8;
    }
    while (size-- > 0) {
        crc = c.t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    }
    return crc;
}

#if defined(RAR_CRC_FOLDING)
// Folding with carry-less multiplication. In the bit order of this CRC, a
// 128-bit block read from memory is a polynomial whose bit k is the factor of
// x^(127 - k); its low 64 bits H are the upper half. Moving the block n bits
// further on multiplies it by x^n, and H x^(n+64) + L x^n is congruent modulo
// the generator to H (x^(n+64) mod P) + L (x^n mod P), a product of at most
// 96 bits. A carry-less product of two 64-bit values in this bit order comes
// out multiplied by x, so each constant is x^(m-1) mod P, placed in the upper
// 32 bits of its half.
struct FoldConstants {
    uint64_t by128[2];  // for the next block
    uint64_t by512[2];  // four blocks on
    FoldConstants() : by128{power(191), power(127)}, by512{power(575), power(511)} {}
    // x^n mod P in this bit order, in the upper 32 bits.
    static uint64_t power(int n) {
        uint32_t r = 0x80000000u;  // x^0
        for (int i = 0; i < n; ++i) {
            r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        }
        return static_cast<uint64_t>(r) << 32;
    }
};

const FoldConstants& foldConstants() {
    static const FoldConstants constants;
    return constants;
}

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// The CRC register is taken in by the first block (it stands for the first
// 32 bits of the message); the remainder of the last block is what the table
// method gives for its 16 bytes from a zero register.
__attribute__((target("pclmul,sse2"))) uint32_t crcFolded(uint32_t crc, const unsigned char* p, size_t size) {
    const FoldConstants& c = foldConstants();
    const __m128i k128 = _mm_set_epi64x(static_cast<long long>(c.by128[1]), static_cast<long long>(c.by128[0]));
    const __m128i k512 = _mm_set_epi64x(static_cast<long long>(c.by512[1]), static_cast<long long>(c.by512[0]));
    const __m128i* in = reinterpret_cast<const __m128i*>(p);
    __m128i x0 = _mm_xor_si128(_mm_loadu_si128(in), _mm_cvtsi32_si128(static_cast<int>(crc)));
    size_t blocks = size / 16;
    size_t i = 1;
    if (blocks >= 8) {
        __m128i x1 = _mm_loadu_si128(in + 1);
        __m128i x2 = _mm_loadu_si128(in + 2);
        __m128i x3 = _mm_loadu_si128(in + 3);
        for (i = 4; i + 4 <= blocks; i += 4) {
            x0 = fold(x0, k512, _mm_loadu_si128(in + i));
            x1 = fold(x1, k512, _mm_loadu_si128(in + i + 1));
            x2 = fold(x2, k512, _mm_loadu_si128(in + i + 2));
            x3 = fold(x3, k512, _mm_loadu_si128(in + i + 3));
        }
        x0 = fold(fold(fold(x0, k128, x1), k128, x2), k128, x3);
    }
    for (; i < blocks; ++i) {
        x0 = fold(x0, k128, _mm_loadu_si128(in + i));
    }
    unsigned char last[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last), x0);
    crc = crcBytes(0, last, sizeof last);
    return crcBytes(crc, p + blocks * 16, size - blocks * 16);
}

bool canFold() {
    static const bool can = (__builtin_cpu_init(), __builtin_cpu_supports("pclmul"));
    return can;
}
#endif

}  // namespace

uint32_t rarCrc32(const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
#if defined(RAR_CRC_FOLDING)
    if (size >= 64 && canFold()) {
        return ~crcFolded(0xFFFFFFFFu, p, size);
    }
#endif
    return ~crcBytes(0xFFFFFFFFu, p, size);
}

int RarArchive::list(const char* archivePath) {
    listing.clear();
    if (archivePath == nullptr || allocate == nullptr || release == nullptr) {
        return 0;
    }
    WorkState& w = work();
    int count = 0;
    const std::vector<FileHeader>* headers = openArchive(w, archivePath);
    // A listing that succeeds promises that an extraction finds its window.
    if (headers != nullptr && ensureWindow(*this, w)) {
        for (const FileHeader& f : *headers) {
            RarEntry e;
            e.name = f.name;
            e.nameSize = static_cast<uint16_t>(f.keptNameSize);
            e.packedSize = f.packedSize;
            e.unpackedSize = f.unpackedSize;
            e.hostOs = f.hostOs;
            e.fileCrc = f.fileCrc;
            e.fileTime = f.fileTime;
            e.unpackVersion = f.unpackVersion;
            e.method = f.method;
            e.attributes = f.attributes;
            listing.push_back(std::move(e));
            ++count;
        }
    }
    closeArchive(w);
    return count;
}

int RarArchive::extract(char** buffer, int* size, const char* entryName, const char* archivePath,
                        const char* password) {
    if (buffer == nullptr || size == nullptr) {
        return 0;
    }
    *buffer = nullptr;
    *size = 0;
    if (entryName == nullptr || archivePath == nullptr || allocate == nullptr || release == nullptr ||
        std::strlen(entryName) > kMaxName) {
        return 0;
    }
    WorkState& w = work();
    std::strcpy(w.soughtName, entryName);
    w.archivePath = archivePath;
    if (password != nullptr) {
        std::strncpy(w.password, password, sizeof(w.password) - 1);
    }
    w.output = nullptr;
    w.sizeVariable = size;
    w.found = false;

    int result = extractMember(*this, w);

    closeArchive(w);
    std::memset(w.password, 0, sizeof(w.password));
    if (result == 0) {
        if (w.output != nullptr) {
            release(w.output);
        }
        *buffer = nullptr;
        *size = 0;
    } else {
        *buffer = w.output;
    }
    w.output = nullptr;
    w.sizeVariable = nullptr;
    return result;
}

void RarArchive::clear() {
    listing.clear();
    // Members kept for reads that did not come are let go with the listing.
    WorkState& w = work();
    if (w.window != nullptr && w.windowRelease == release) {
        dropKept(w);
    }
}
