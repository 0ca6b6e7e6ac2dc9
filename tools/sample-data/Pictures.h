// The pictures of the synthetic data set: every texture the script, the
// loading screen, the particle classes and the sample scenes name.
#pragma once

#include <string>

namespace sampledata {

// Writes every picture (and its opacity mask) under the data folder root, whose
// "textures" and "tex1" folders exist; false with a reason in *error.
bool writePictures(const std::string& root, std::string* error);

}  // namespace sampledata
