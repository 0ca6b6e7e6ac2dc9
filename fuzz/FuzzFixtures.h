// Inputs the fuzz harnesses start from, made by the format writers: the
// seed corpora of the readers, and the texture folder the scene harness loads
// its materials from.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fuzzfixtures {

using Bytes = std::vector<uint8_t>;
using Seed = std::pair<std::string, Bytes>;  // file name, contents

// Writes, under `root` (made when missing), "textures/" and "tex1/": colour,
// progressive, grey and damaged JPEGs, an opacity mask, a height map and a short
// AVI, under the names the scene seeds use. False when a file cannot be made.
bool writeTextureFolder(const std::string& root);

// The folders the scene seeds expect the texture manager to search.
extern const char* const kTextureFolders[2];

std::vector<Seed> ksfSeeds();
std::vector<Seed> kmfSeeds();
std::vector<Seed> jpegSeeds();
// AVI and MP3 files are written through a file: `scratch` is a folder to use.
std::vector<Seed> aviSeeds(const std::string& scratch);
std::vector<Seed> mp3Seeds(const std::string& scratch);

}  // namespace fuzzfixtures
