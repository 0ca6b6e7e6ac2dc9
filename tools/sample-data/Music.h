// The music of the synthetic data set.
#pragma once

#include <string>

namespace sampledata {

// Writes the piece as an MP3 at path; false when the file cannot be written.
bool writeMusic(const std::string& path);

}  // namespace sampledata
