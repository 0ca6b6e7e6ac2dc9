// The synthetic data set: every file the demo opens, made with the fixture
// writers (our own simple artwork, scenes and music).
#pragma once

#include <string>
#include <vector>

namespace sampledata {

// Writes the whole set under folder (created when missing); false with a
// reason in *error when a file cannot be written.
bool writeDataSet(const std::string& folder, std::string* error);

}  // namespace sampledata
