// Normal maps, the direction cube map, the bump combiners and the reciprocal
// square root table. The single-precision constants and rounding points are
// part of the results: 1/255 and 1/127 as floats, round half to even.
#include "resources/NormalMaps.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ExtensionLoader.h"

// Filled by buildRsqrtTable and read only by fastRsqrt, so the table must be built before the
// first fastRsqrt call; until then every entry is 0.
uint8_t g_rsqrtTable[128];

namespace {

// Multiplying by these floats fixes the results: a height byte times kInv255 lies in [0, 1]; a
// normal byte times kInv127 minus 1 maps 0 to -1, 128 to about 0.0079 and 255 to about 1.0079.
constexpr float kInv255 = 0.003921569f;
constexpr float kInv127 = 0.007874016f;

// Round to nearest, ties to even, kept inside a byte.
uint8_t roundByte(float v) {
    // nearbyint follows the current rounding mode, half to even by default: 128.5 gives 128, 129.5
    // gives 130. The negated test also sends NaN to 0.
    float r = std::nearbyint(v);
    if (!(r >= 0.0f)) return 0;
    if (r > 255.0f) return 255;
    return static_cast<uint8_t>(r);
}

uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float floatOf(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

size_t texelBytes(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

}  // namespace

// Returns a malloc block of four-byte texels laid out for GL_BGRA: byte 0 (blue) holds the z part,
// byte 1 (green) minus the x slope, byte 2 (red) the y slope, byte 3 is 255. Row y of heights
// starts at y * pitch. Null on a bad argument or no memory.
uint8_t* heightToNormalMap(const uint8_t* heights, int width, int height, int pitch, int rows, float scale) {
    if (!heights || width <= 0 || height <= 0 || pitch <= 0 || rows <= 0) return nullptr;
    uint8_t* map = static_cast<uint8_t*>(std::malloc(texelBytes(width, height)));
    if (!map) return nullptr;
    auto h = [&](int x, int y) { return static_cast<float>(heights[static_cast<size_t>(y) * pitch + x]) * kInv255; };
    uint8_t* out = map;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, out += 4) {
            const float here = h(x, y);
            // Neighbours wrap at pitch and rows, not at width and height; with pitch equal to
            // width the last column is compared with column 0, so the map tiles.
            const float a = scale * (here - h((x + 1) % pitch, y));
            const float b = scale * (here - h(x, (y + 1) % rows));
            // g is one over the length of (a, b, 1), so the stored vector has unit length. Flat
            // ground, a = b = 0, gives bytes 255, 128, 128; a = 0.5, b = 0 gives g = 0.894 and
            // bytes 242, 71, 128.
            const float g = 1.0f / std::sqrt(a * a + b * b + 1.0f);
            out[0] = roundByte(128.0f + 127.0f * g);
            out[1] = roundByte(128.0f - 127.0f * g * a);
            out[2] = roundByte(128.0f + 127.0f * g * b);
            out[3] = 255;
        }
    }
    return map;
}

// Takes ownership of map and frees it on every path, failure included. Each output texel averages
// a 2 x 2 block whose second column and row wrap at width and height: with width 1, c1 is 0 and
// the same texel is read twice.
uint8_t* downsampleNormalMap(uint8_t* map, int width, int height, int halfWidth, int halfHeight) {
    uint8_t* next = nullptr;
    if (map && width > 0 && height > 0 && halfWidth > 0 && halfHeight > 0) {
        next = static_cast<uint8_t*>(std::malloc(texelBytes(halfWidth, halfHeight)));
    }
    if (!next) {
        std::free(map);
        return nullptr;
    }
    for (int r = 0; r < height; r += 2) {
        if (r / 2 >= halfHeight) break;  // an odd height's last row has no place in the next level
        for (int c = 0; c < width; c += 2) {
            if (c / 2 >= halfWidth) break;
            const int c1 = (c + 1) % width;
            const int r1 = (r + 1) % height;
            const uint8_t* block[4] = {
                map + (static_cast<size_t>(r) * width + c) * 4, map + (static_cast<size_t>(r) * width + c1) * 4,
                map + (static_cast<size_t>(r1) * width + c) * 4, map + (static_cast<size_t>(r1) * width + c1) * 4};
            float s[3] = {0.0f, 0.0f, 0.0f};
            for (const uint8_t* t : block) {
                // Each vector counts by its alpha, which on levels made here holds a quarter of
                // the summed length from the level above, so directions that cancelled weigh less
                // further down.
                const float weight = static_cast<float>(t[3]) * kInv255;
                for (int k = 0; k < 3; ++k) s[k] += weight * (static_cast<float>(t[k]) * kInv127 - 1.0f);
            }
            const float length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
            uint8_t* out = next + (static_cast<size_t>(r / 2) * halfWidth + c / 2) * 4;
            // All four vectors cancelled or had alpha 0: a z-pointing texel (blue 255 in BGRA
            // order) with alpha 0 is written, so it adds nothing to the next level.
            if (length == 0.0f) {
                out[0] = 255;
                out[1] = 128;
                out[2] = 128;
                out[3] = 0;
                continue;
            }
            for (int k = 0; k < 3; ++k) out[k] = roundByte(128.0f + 127.0f * (s[k] / length));
            // Four full-alpha unit vectors in line sum to a length near 4 and give alpha 255; two
            // in line and two opposed give a length near 2 and an alpha near 128.
            const float quarter = length / 4.0f;
            out[3] = quarter > 1.0f ? 255 : roundByte(quarter * 255.0f);
        }
    }
    std::free(map);
    return next;
}

// Uploads to the texture bound to GL_TEXTURE_2D: level 0, then levels halving each side, rounded
// down but not below 1, until 1 x 1; 8 x 2 gives 8 x 2, 4 x 1, 2 x 1, 1 x 1. If a level cannot be
// made, the levels already uploaded stay.
void uploadNormalMap(const uint8_t* heights, int width, int height, int pitch, int rows, float scale) {
    uint8_t* m = heightToNormalMap(heights, width, height, pitch, rows, scale);
    if (!m) return;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, m);
    int level = 0;
    while (width > 1 || height > 1) {
        const int halfWidth = width / 2 > 1 ? width / 2 : 1;
        const int halfHeight = height / 2 > 1 ? height / 2 : 1;
        m = downsampleNormalMap(m, width, height, halfWidth, halfHeight);
        if (!m) return;
        ++level;
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, halfWidth, halfHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, m);
        width = halfWidth;
        height = halfHeight;
    }
    std::free(m);
}

void cubeMapDirection(int face, int size, int column, int row, float out[3]) {
    // Texel centres mapped to [-1, 1]: with size 4, column 0 gives -0.75 and column 3 gives 0.75.
    const float s = ((static_cast<float>(column) + 0.5f) / static_cast<float>(size)) * 2.0f - 1.0f;
    const float t = ((static_cast<float>(row) + 0.5f) / static_cast<float>(size)) * 2.0f - 1.0f;
    float v[3];
    // Faces follow the cube map targets from GL_TEXTURE_CUBE_MAP_POSITIVE_X on: +X, -X, +Y, -Y,
    // +Z, -Z; any face past 4 is taken as -Z.
    switch (face) {
    case 0: v[0] = 1.0f; v[1] = -t; v[2] = -s; break;
    case 1: v[0] = -1.0f; v[1] = -t; v[2] = s; break;
    case 2: v[0] = s; v[1] = 1.0f; v[2] = t; break;
    case 3: v[0] = s; v[1] = -1.0f; v[2] = -t; break;
    case 4: v[0] = s; v[1] = -t; v[2] = 1.0f; break;
    default: v[0] = -s; v[1] = -t; v[2] = -1.0f; break;
    }
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int k = 0; k < 3; ++k) out[k] = v[k] / length;
}

// Fills the cube map bound to GL_TEXTURE_CUBE_MAP, reusing one RGB buffer for all six faces; each
// texel stores the unit direction to its centre as 127 * d + 128, so -1, 0 and 1 give 1, 128 and
// 255. No memory ends the program.
void makeNormalizedVectorCubeMap(int size) {
    const size_t side = size > 0 ? static_cast<size_t>(size) : 0;
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(side * side * 3 > 0 ? side * side * 3 : 1));
    if (!buffer) {
        std::fprintf(stderr, "makeNormalizedVectorCubeMap: out of memory\n");
        std::exit(1);
    }
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    for (int face = 0; face < 6; ++face) {
        uint8_t* out = buffer;
        for (int row = 0; row < size; ++row) {
            for (int column = 0; column < size; ++column, out += 3) {
                float d[3];
                cubeMapDirection(face, size, column, row, d);
                for (int k = 0; k < 3; ++k) out[k] = roundByte(127.0f * d[k] + 128.0f);
            }
        }
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGB8, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     buffer);
    }
    std::free(buffer);
}

// Does nothing when any combiner entry point is missing. A set flag forces mode 7, the only mode
// with two general combiners. The final combiner gives A * B + (1 - A) * C + D with C zero; B is E
// * F: spare0 squared with the flag, else texture 0 alpha times spare0, D adding the 0.1 grey.
void setupBumpCombiners(int mode, int flag) {
    // Contexts without NV register combiners (Mesa among them) leave these null.
    if (!glCombinerParameteriNV || !glCombinerParameterfvNV || !glCombinerInputNV || !glCombinerOutputNV ||
        !glFinalCombinerInputNV) {
        return;
    }
    if (flag) mode = 7;
    const GLfloat constant0[4] = {0.1f, 0.1f, 0.1f, 0.0f};
    glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, mode == 7 ? 2 : 1);
    glCombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, constant0);

    // Combiner 0: spare0.rgb = expand(tex0) . expand(tex1).
    glCombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE0_ARB, GL_EXPAND_NORMAL_NV, GL_RGB);
    glCombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_RGB);
    glCombinerOutputNV(GL_COMBINER0_NV, GL_RGB, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_NONE, GL_TRUE,
                       GL_FALSE, GL_FALSE);

    glCombinerInputNV(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_ALPHA);
    // Mode 8: A and C are 1, B and D the expanded blue of texture 1, so the sum scaled by four is
    // eight times that value; other modes keep texture 1's blue unchanged.
    if (mode == 8) {
        glCombinerInputNV(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_BLUE);
        glCombinerInputNV(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_ALPHA);
        glCombinerInputNV(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_D_NV, GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_BLUE);
        glCombinerOutputNV(GL_COMBINER0_NV, GL_ALPHA, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_SCALE_BY_FOUR_NV,
                           GL_NONE, GL_FALSE, GL_FALSE, GL_FALSE);
    } else {
        glCombinerInputNV(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, GL_UNSIGNED_IDENTITY_NV,
                          GL_BLUE);
        glCombinerOutputNV(GL_COMBINER0_NV, GL_ALPHA, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_NONE,
                           GL_FALSE, GL_FALSE, GL_FALSE);
    }

    // The muxed sum makes spare0.rgb equal C * D where the incoming spare0 alpha (texture 1's
    // blue) is at least 0.5, else 0; the alpha then becomes the expanded blue.
    if (mode == 7) {
        glCombinerInputNV(GL_COMBINER1_NV, GL_RGB, GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        glCombinerInputNV(GL_COMBINER1_NV, GL_RGB, GL_VARIABLE_B_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        if (flag) {
            glCombinerInputNV(GL_COMBINER1_NV, GL_RGB, GL_VARIABLE_C_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        } else {
            glCombinerInputNV(GL_COMBINER1_NV, GL_RGB, GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_RGB);
        }
        glCombinerInputNV(GL_COMBINER1_NV, GL_RGB, GL_VARIABLE_D_NV, GL_SPARE0_NV, GL_SIGNED_IDENTITY_NV, GL_RGB);
        glCombinerOutputNV(GL_COMBINER1_NV, GL_RGB, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_NONE, GL_NONE,
                           GL_FALSE, GL_FALSE, GL_TRUE);
        glCombinerInputNV(GL_COMBINER1_NV, GL_ALPHA, GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_ALPHA);
        glCombinerInputNV(GL_COMBINER1_NV, GL_ALPHA, GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_BLUE);
        glCombinerOutputNV(GL_COMBINER1_NV, GL_ALPHA, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_NONE,
                           GL_FALSE, GL_FALSE, GL_FALSE);
    }

    if (mode == 8) {
        glFinalCombinerInputNV(GL_VARIABLE_A_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
    } else {
        glFinalCombinerInputNV(GL_VARIABLE_A_NV, GL_E_TIMES_F_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    }
    glFinalCombinerInputNV(GL_VARIABLE_B_NV, GL_E_TIMES_F_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    glFinalCombinerInputNV(GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    if (flag) {
        glFinalCombinerInputNV(GL_VARIABLE_D_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        glFinalCombinerInputNV(GL_VARIABLE_E_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    } else {
        glFinalCombinerInputNV(GL_VARIABLE_D_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        glFinalCombinerInputNV(GL_VARIABLE_E_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
    }
    glFinalCombinerInputNV(GL_VARIABLE_F_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    glFinalCombinerInputNV(GL_VARIABLE_G_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
    glEnable(GL_REGISTER_COMBINERS_NV);
}

// Index i fills bits 17 to 23 of x, the same bits fastRsqrt uses as its index; each entry keeps
// the rounded result's bits from 15 upward, cut to a byte. Entry 64 is then set to 255 whatever
// was computed.
void buildRsqrtTable() {
    for (uint32_t i = 0; i < 128; ++i) {
        const float x = floatOf((i | 0x1F80u) << 17);
        const float r = 1.0f / std::sqrt(x);
        g_rsqrtTable[i] = static_cast<uint8_t>((bitsOf(r) + 0x2000u) >> 15);
    }
    g_rsqrtTable[64] = 255;
}

// The exponent part and the table byte form a first guess at 1 / sqrt(x); the return line refines
// it with one Newton step, y (3 - x y y) / 2.
float fastRsqrt(float x) {
    const uint32_t a = bitsOf(x);
    const uint32_t e = (a >> 23) & 255u;
    const uint32_t seed =
        ((0x5F000000u - (e << 22)) & 0xFF800000u) | (static_cast<uint32_t>(g_rsqrtTable[(a >> 17) & 127u]) << 15);
    const float y = floatOf(seed);
    return y * (3.0f - x * y * y) * 0.5f;
}
