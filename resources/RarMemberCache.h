// What the RAR reader keeps of the last archive it read: its file headers and,
// for a solid archive, the decoder's progress and members unpacked on the way,
// valid while the archive's file keeps the identity it had.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/RarFileHeader.h"

namespace rarreader {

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

FileIdentity identityOf(const struct stat& st);
// True when the file was last modified long enough ago that a rewrite would
// change its identity.
bool settled(const FileIdentity& id);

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

    // Lets go of every kept member with release, the function their blocks
    // were allocated for.
    void dropKept(void (*release)(void*));
    // dropKept, then nothing of the archive is known any more.
    void forget(void (*release)(void*));
};

}  // namespace rarreader
