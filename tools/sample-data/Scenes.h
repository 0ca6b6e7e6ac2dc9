// The scenes of the synthetic data set: the 13 scene members of "scenes.dat",
// with the cameras, lights, materials and particle systems the parts look up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sampledata {

struct SceneMember {
    std::string name;           // member name in the archive
    std::vector<uint8_t> bytes; // the scene file
};

// Every scene member, in archive order.
std::vector<SceneMember> buildScenes();

}  // namespace sampledata
