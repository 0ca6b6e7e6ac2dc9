// A headless OpenGL compatibility context for tests, benchmarks and fuzzers:
// SDL's offscreen video driver (EGL on Mesa's software renderer), made current
// once per process.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testgl {

constexpr int kWidth = 1024;   // size of the drawing surface
constexpr int kHeight = 768;

// Makes the context current (creating it on first use). False, with the reason
// in *why, when no context can be made.
bool ensureContext(std::string* why = nullptr);

// RGBA of one pixel of the back buffer, (0, 0) at the lower left.
std::array<uint8_t, 4> readPixel(int x, int y);
// RGBA of the whole back buffer, rows from the bottom.
std::vector<uint8_t> readFrame();
// The samples that pass every fragment test while draw runs (an occlusion query).
uint32_t samplesPassed(const std::function<void()>& draw);

}  // namespace testgl
