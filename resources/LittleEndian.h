// Fields of the little-endian formats the program reads (archives, scenes,
// meshes), decoded byte by byte so that neither the host's byte order nor the
// alignment of the bytes matters. Each reader takes a pointer to as many bytes
// as its field has; checking that they lie inside the data is the caller's job.
#pragma once

#include <cstdint>
#include <cstring>

namespace le {

inline uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t u32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Two's complement.
inline int32_t i32(const unsigned char* p) {
    const uint32_t bits = u32(p);
    int32_t v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// IEEE 754 single precision, bit for bit (NaN payloads included).
inline float f32(const unsigned char* p) {
    const uint32_t bits = u32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace le
