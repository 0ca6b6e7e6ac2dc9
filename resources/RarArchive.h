// Reader of the data archive: a RAR archive (format 1.3 to 2.0) whose members are
// stored or RAR 2.0-compressed. It lists the file headers and extracts one member
// by name, whole, into a memory block. It never writes an archive and keeps no
// file open between calls; what it learnt of the last archive (its headers, the
// unpacking state of a solid archive, the 1 MiB window) it keeps for the next
// call while the file is unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/RarCrc.h"  // the check every extracted member passes

struct RarEntry {
    std::string name;        // stored name, at most 259 bytes kept
    uint16_t nameSize = 0;   // name size as kept
    uint32_t packedSize = 0;
    uint32_t unpackedSize = 0;
    unsigned char hostOs = 0;
    uint32_t fileCrc = 0;
    uint32_t fileTime = 0;
    unsigned char unpackVersion = 0;
    unsigned char method = 0;
    uint32_t attributes = 0;
};

class RarArchive {
public:
    // Allocates the window and the output block / releases them.
    void* (*allocate)(size_t) = nullptr;
    void (*release)(void*) = nullptr;
    std::vector<RarEntry> listing;

    // Rebuilds the listing from the archive's file headers; returns their number
    // (0 when the file cannot be opened, is not an archive or memory is short).
    int list(const char* archivePath);
    // 1 with the member's block (from allocate) in *buffer and its size in *size;
    // 0 with both zeroed. Names match with letter case ignored and `\`, `/` and
    // `_` taken as equal. The password is not used: encrypted members are not
    // decrypted and so fail their CRC check.
    int extract(char** buffer, int* size, const char* entryName, const char* archivePath, const char* password);
    // Empties the listing and lets go of members kept for later reads.
    void clear();
};

// The seven-byte marks an archive may begin with.
extern const unsigned char kRarMark[7];
extern const unsigned char kAlternativeMark[7];
