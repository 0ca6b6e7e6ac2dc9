// The reader's memory of the last archive: file identities, and letting go of
// what was kept.
#include "resources/RarMemberCache.h"

#include <time.h>

namespace rarreader {

namespace {

// A file modified this recently may be written again within the same tick of
// the file system's clock, which would leave its identity unchanged: what was
// read from it is not kept. (A rewrite of a settled file gives it a new
// modification time, or a new change time where the old one is put back.)
constexpr int64_t kSettledNanoseconds = 2000000000;

int64_t nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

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

void ArchiveCache::dropKept(void (*release)(void*)) {
    for (char*& block : kept) {
        if (block != nullptr) {
            release(block);
            block = nullptr;
        }
    }
    keptBytes = 0;
}

void ArchiveCache::forget(void (*release)(void*)) {
    dropKept(release);
    valid = false;
    path.clear();
    headers.clear();
    kept.clear();
    decodedThrough = -1;
}

}  // namespace rarreader
