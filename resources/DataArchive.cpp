// DataArchive: the named-file source over "scenes.dat".
#include "resources/DataArchive.h"

#include <cstdlib>

#include "platform/crt/DataFile.h"

int FileSource::lookup(std::string /*name*/) { return -1; }

DataArchive::~DataArchive() { rar.clear(); }

int DataArchive::init() { return 1; }

int DataArchive::refresh() { return 1; }

// Allocators are set before the path is resolved, so listing blocks and the members readFile hands
// out come from malloc and go back with free. An unresolvable path clears any earlier listing;
// otherwise 1 only when list counts at least one entry.
int DataArchive::open(std::string path) {
    archivePath = path;
    rar.allocate = std::malloc;
    rar.release = std::free;
    std::string resolved;
    if (!crt::resolveDataPath(archivePath.c_str(), &resolved)) {
        rar.clear();
        return 0;
    }
    return rar.list(resolved.c_str()) > 0 ? 1 : 0;
}

int DataArchive::readFile(std::string name, char** buffer, int* size) {
    // The archive is found by its data file name anew on every read.
    std::string resolved;
    // If the data file can no longer be found, each output the caller passed is zeroed; null
    // pointers are skipped.
    if (!crt::resolveDataPath(archivePath.c_str(), &resolved)) {
        if (buffer != nullptr) {
            *buffer = nullptr;
        }
        if (size != nullptr) {
            *size = 0;
        }
        return 0;
    }
    return rar.extract(buffer, size, name.c_str(), resolved.c_str(), nullptr) == 1 ? 1 : 0;
}

std::string copyNameWithSlashes(const char* name) {
    // A null name gives an empty string.
    std::string copy = name != nullptr ? name : "";
    for (char& c : copy) {
        if (c == '\\') {
            c = '/';
        }
    }
    return copy;
}

void* allocateZeroed(size_t size) { return std::calloc(1, size); }

void releaseZeroed(void* block) { std::free(block); }
