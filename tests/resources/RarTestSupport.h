// Shared helpers of the archive tests: a temporary folder and extraction
// through the reader with malloc/free.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "resources/RarArchive.h"
#include "tools/writers/RarWriter.h"

namespace rartest {

using rarwriter::Bytes;

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/zz_rar_XXXXXX";
        char* p = mkdtemp(pattern);
        path = p != nullptr ? p : "/tmp";
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

struct Extracted {
    int result = -1;
    bool bufferNull = false;
    int size = -1;
    Bytes bytes;
};

inline Extracted extract(const std::string& archive, const std::string& name) {
    RarArchive rar;
    rar.allocate = std::malloc;
    rar.release = std::free;
    char* buffer = reinterpret_cast<char*>(1);
    Extracted e;
    e.size = -7;
    e.result = rar.extract(&buffer, &e.size, name.c_str(), archive.c_str(), nullptr);
    e.bufferNull = buffer == nullptr;
    if (buffer != nullptr && e.result == 1) {
        e.bytes.assign(buffer, buffer + e.size);
    }
    std::free(e.result == 1 ? buffer : nullptr);
    return e;
}

// Dates a file an hour back, as a data file made before the program ran. The
// reader keeps what it learnt of an archive only once its file has settled.
inline bool age(const std::string& path, int seconds = 3600) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    timespec times[2] = {{now.tv_sec - seconds, 0}, {now.tv_sec - seconds, 0}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// The real archives: $ZZ_FIXTURES/rar, else the shared fixtures beside the
// source tree that holds this file.
inline std::string fixtures() {
    const char* f = std::getenv("ZZ_FIXTURES");
    std::string dir;
    if (f != nullptr) {
        dir = std::string(f) + "/rar";
    } else {
        std::string here = __FILE__;  // <source>/tests/resources/RarTestSupport.h
        size_t cut = here.rfind("/tests/resources/");
        if (cut != std::string::npos) dir = here.substr(0, cut) + "/../shared/fixtures/rar";
    }
    return access((dir + "/Rar2.rar").c_str(), R_OK) == 0 ? dir : std::string();
}

}  // namespace rartest
