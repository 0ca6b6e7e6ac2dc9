// Small helpers shared by the writers of the synthetic data set.
#pragma once

#include <cstdint>
#include <string>

namespace sampledata {

constexpr float kPi = 3.14159265f;

// FNV-1a of a name: the seed of everything made for that name.
inline uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

}  // namespace sampledata
