// The RAR archive reader. All header fields are decoded from bytes with
// little-endian helpers and every size is checked against the file before it is
// trusted: a damaged or truncated archive gives a clean failure.
#include "resources/RarArchive.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/crt/DataFile.h"
#include "resources/LittleEndian.h"
#include "resources/Rar20Decoder.h"
#include "resources/RarMemberCache.h"

const unsigned char kRarMark[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
const unsigned char kAlternativeMark[7] = {'T', 'h', 'y', 'r', 'm', 'o', '!'};

namespace {

using rarreader::ArchiveCache;
using rarreader::FileHeader;
using rarreader::FileIdentity;
using rarreader::identityOf;
using rarreader::kKeptBudget;
using rarreader::kMaxName;
using rarreader::settled;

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

// A RAR 2.0 symbol takes at least one bit and yields at most 260 bytes: no
// member unpacks to more than this many bytes per packed byte (plus one symbol).
constexpr uint64_t kMaxExpansion = 8 * 260;
constexpr uint64_t kLongestMatch = 260;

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
    w.mainFlags = le::u16(main + 3);
    return seekTo(w.file, kMarkSize + static_cast<int64_t>(le::u16(main + 5)));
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
        uint16_t flags = le::u16(h + 3);
        uint16_t headerSize = le::u16(h + 5);
        uint32_t packedSize = le::u32(h + 7);
        if (headerSize < kBlockHeaderMin) {
            return false;
        }
        int64_t next = start + headerSize + ((flags & kLongBlock) != 0 ? static_cast<int64_t>(packedSize) : 0);
        // Positions are signed 32-bit: a block that would end past 2 GiB ends the walk.
        if (next <= start || next > INT32_MAX) {
            return false;
        }
        if (type == kFileHead) {
            uint16_t nameSize = le::u16(h + 26);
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
            f.unpackedSize = le::u32(h + 11);
            f.hostOs = h[15];
            f.fileCrc = le::u32(h + 16);
            f.fileTime = le::u32(h + 20);
            f.unpackVersion = h[24];
            f.method = h[25];
            f.nameSize = nameSize;
            f.attributes = le::u32(h + 28);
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
    w.cache.forget(w.windowRelease);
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
        w.cache.dropKept(w.windowRelease);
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
        w.cache.dropKept(w.windowRelease);
    }
}
