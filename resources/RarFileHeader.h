// A member's file header as the RAR reader's walk keeps it: the stored fields
// and where the header, its data and the next block lie in the file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rarreader {

constexpr size_t kMaxName = 259;  // name bytes kept; a longer stored name is cut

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

}  // namespace rarreader
