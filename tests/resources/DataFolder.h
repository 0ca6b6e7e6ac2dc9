// A fresh data folder for one test: a temporary directory made the working
// directory (the program opens data files relative to it), removed afterwards.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/writers/JpegWriter.h"

namespace testdata {

class DataFolder {
public:
    DataFolder() {
        previous_ = std::filesystem::current_path();
        std::string tmpl = (std::filesystem::temp_directory_path() / "zz_textures_XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        root_ = mkdtemp(buf.data());
        std::filesystem::current_path(root_);
    }
    ~DataFolder() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(root_, ec);
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // Writes bytes at a path relative to the folder, creating its directories.
    void put(const std::string& relative, const std::vector<uint8_t>& bytes) const {
        std::filesystem::path p = root_ / relative;
        std::filesystem::create_directories(p.parent_path());
        testjpeg::writeFile(p.string(), bytes);
    }
    void putJpeg(const std::string& relative, const testjpeg::Picture& picture,
                 const testjpeg::Options& options = testjpeg::Options()) const {
        put(relative, testjpeg::encode(picture, options));
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path root_;
};

// Colour pictures made of flat 8x8 blocks survive JPEG coding within a few levels.
constexpr int kTolerance = 4;

inline bool near(int a, int b) { return std::abs(a - b) <= kTolerance; }

}  // namespace testdata
