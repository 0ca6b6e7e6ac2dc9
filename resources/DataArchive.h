// The data archive: the program's scene and mesh files are members of one RAR
// archive, handed out whole by name in blocks that the caller frees with free().
#pragma once

#include <string>

#include "resources/FileSource.h"
#include "resources/RarArchive.h"

class DataArchive : public FileSource {
public:
    DataArchive() = default;
    DataArchive(const DataArchive&) = delete;
    DataArchive& operator=(const DataArchive&) = delete;
    // Empties the listing.
    ~DataArchive() override;

    int init() override;     // returns 1
    int refresh() override;  // returns 1
    // 1 when the archive lists at least one file entry, else 0 (missing, not an
    // archive, no file entries, no memory).
    int open(std::string path);
    // 1 with a malloc block holding the whole member and its size; else 0 with a
    // null buffer and a size of 0. Opens the archive file anew on every call; its
    // headers and, in a solid archive, the unpacking done so far are reused
    // while the file stays as it was.
    int readFile(std::string name, char** buffer, int* size) override;

    std::string archivePath;  // as given to open()
    RarArchive rar;
};

extern DataArchive g_dataArchive;

// Helpers beside the archive: a copy of a name with every backslash turned into
// a slash, and zero-filled allocation with its release, shaped like the
// archive's allocate and release functions.
std::string copyNameWithSlashes(const char* name);
void* allocateZeroed(size_t size);
void releaseZeroed(void* block);
