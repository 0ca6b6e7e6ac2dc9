// The RAR archive reader. All header fields are decoded from bytes with
// little-endian helpers and every size is checked against the file before it is
// trusted: a damaged or truncated archive gives a clean failure.
#include "resources/RarArchive.h"

#include <sys/types.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "resources/Rar20Decoder.h"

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

// The reader's working state: one list or extract at a time.
struct WorkState {
    std::string archivePath;
    char soughtName[kMaxName + 1] = {};
    char password[255] = {};
    std::FILE* file = nullptr;
    int64_t fileSize = 0;
    uint16_t mainFlags = 0;
    FileHeader header;
    bool found = false;
    char* output = nullptr;
    int* sizeVariable = nullptr;
    unsigned char* window = nullptr;
    rar20::Rar20Decoder decoder;
};

WorkState g_work;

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

// Opens the archive, tests its mark, reads the main header and seeks to the first block.
bool openArchive(WorkState& w, const char* path) {
    w.file = std::fopen(path, "rb");
    if (w.file == nullptr) {
        return false;
    }
    if (fseeko(w.file, 0, SEEK_END) != 0) {
        return false;
    }
    w.fileSize = static_cast<int64_t>(ftello(w.file));
    if (w.fileSize < 0 || !seekTo(w.file, 0)) {
        return false;
    }
    unsigned char mark[kMarkSize];
    if (std::fread(mark, 1, kMarkSize, w.file) != kMarkSize) {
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

// Walks from the current position to the next file header and reads it, leaving
// the file right after the name. False when the walk has ended.
bool walkToFileHeader(WorkState& w) {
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
            FileHeader& f = w.header;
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

// Sizes of the sought member that no intact archive can hold.
bool plausibleSizes(const WorkState& w) {
    const FileHeader& f = w.header;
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

int extractMember(RarArchive& rar, WorkState& w) {
    if (!openArchive(w, w.archivePath.c_str())) {
        return 0;
    }
    w.window = static_cast<unsigned char*>(rar.allocate(rar20::kWindowSize));
    if (w.window == nullptr) {
        return 0;
    }
    rar20::Rar20Decoder& decoder = w.decoder;
    decoder.window = w.window;
    decoder.source = w.file;
    const bool solidArchive = (w.mainFlags & kMainSolid) != 0;
    // The first member decoded in a call never continues state left by an
    // earlier call, whatever its solid flag says.
    bool stateValid = false;
    int discard = 0;

    if (!walkToFileHeader(w)) {
        return 0;
    }
    for (;;) {
        const FileHeader& f = w.header;
        w.found = namesMatch(f, w.soughtName);
        if (w.found) {
            if (!plausibleSizes(w)) {
                return 0;
            }
            w.output = static_cast<char*>(rar.allocate(f.unpackedSize != 0 ? f.unpackedSize : 1));
            if (w.output == nullptr) {
                return 0;
            }
            *w.sizeVariable = 0;
        }
        if (solidArchive || w.found) {
            if (f.unpackVersion < kMinUnpackVersion || f.unpackVersion > kMaxUnpackVersion) {
                return 0;
            }
            if (!seekTo(w.file, f.dataStart)) {
                return 0;
            }
            if (f.method == kMethodStored) {
                if (w.found) {
                    size_t n = f.unpackedSize < f.packedSize ? f.unpackedSize : f.packedSize;
                    *w.sizeVariable = static_cast<int>(std::fread(w.output, 1, n, w.file));
                }
            } else {
                decoder.packedLeft = f.packedSize;
                decoder.remaining = f.unpackedSize;
                decoder.output = w.found ? w.output : nullptr;
                decoder.outputLimit = w.found ? f.unpackedSize : 0;
                decoder.outputSize = w.found ? w.sizeVariable : &discard;
                decoder.unpack(stateValid && (f.flags & kFileSolid) != 0);
                stateValid = true;
            }
        }
        if (w.found) {
            // Every byte of the member must have been written, and match its CRC.
            if (static_cast<uint32_t>(*w.sizeVariable) != f.unpackedSize) {
                return 0;
            }
            return rarCrc32(w.output, f.unpackedSize) == f.fileCrc ? 1 : 0;
        }
        if (!seekTo(w.file, f.nextBlock) || !walkToFileHeader(w)) {
            return 0;
        }
    }
}

}  // namespace

uint32_t rarCrc32(const void* data, size_t size) {
    const CrcTables& c = crcTables();
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t crc = 0xFFFFFFFFu;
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
    return ~crc;
}

int RarArchive::list(const char* archivePath) {
    listing.clear();
    WorkState& w = g_work;
    if (archivePath == nullptr || allocate == nullptr || release == nullptr) {
        return 0;
    }
    int count = 0;
    if (openArchive(w, archivePath)) {
        // The window is not needed for a listing, but a listing that succeeds
        // promises that an extraction will find the memory for one.
        void* window = allocate(rar20::kWindowSize);
        if (window != nullptr) {
            release(window);
            while (walkToFileHeader(w)) {
                const FileHeader& f = w.header;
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
                if (!seekTo(w.file, f.nextBlock)) {
                    break;
                }
            }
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
    WorkState& w = g_work;
    std::strcpy(w.soughtName, entryName);
    w.archivePath = archivePath;
    if (password != nullptr) {
        std::strncpy(w.password, password, sizeof(w.password) - 1);
    }
    w.output = nullptr;
    w.sizeVariable = size;

    int result = extractMember(*this, w);

    if (w.window != nullptr) {
        release(w.window);
        w.window = nullptr;
    }
    w.decoder.window = nullptr;
    w.decoder.source = nullptr;
    w.decoder.output = nullptr;
    w.decoder.outputSize = nullptr;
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

void RarArchive::clear() { listing.clear(); }
