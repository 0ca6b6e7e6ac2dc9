// The little-endian field readers: byte order, high bytes that must not
// sign-extend, two's complement and float bits, at an unaligned address.
#include "resources/LittleEndian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

struct Case {
    unsigned char bytes[4];
    uint32_t u32;
    int32_t i32;
};

TEST(LittleEndian, FieldsReadLowByteFirst) {
    const Case cases[] = {
        {{0x01, 0x02, 0x03, 0x04}, 0x04030201u, 0x04030201},
        {{0xFF, 0x80, 0x7F, 0x00}, 0x007F80FFu, 0x007F80FF},
        {{0x00, 0x00, 0x00, 0x80}, 0x80000000u, INT32_MIN},
        {{0xFE, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFEu, -2},
    };
    for (const Case& c : cases) {
        // One byte in, so the fields sit at an odd address.
        unsigned char block[5] = {0xAA, c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3]};
        EXPECT_EQ(le::u32(block + 1), c.u32) << std::hex << c.u32;
        EXPECT_EQ(le::i32(block + 1), c.i32) << c.i32;
        EXPECT_EQ(le::u16(block + 1), static_cast<uint16_t>(c.u32 & 0xFFFF)) << std::hex << c.u32;
    }
}

TEST(LittleEndian, FloatsKeepTheirBits) {
    const unsigned char one[4] = {0x00, 0x00, 0x80, 0x3F};
    const unsigned char minusHalf[4] = {0x00, 0x00, 0x00, 0xBF};
    const unsigned char smallest[4] = {0x01, 0x00, 0x00, 0x00};  // the least subnormal
    const unsigned char nan[4] = {0x01, 0x00, 0xC0, 0x7F};
    EXPECT_EQ(le::f32(one), 1.0f);
    EXPECT_EQ(le::f32(minusHalf), -0.5f);
    EXPECT_EQ(le::f32(smallest), std::ldexp(1.0f, -149));
    EXPECT_TRUE(std::isnan(le::f32(nan)));
}

}  // namespace
