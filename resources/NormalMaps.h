// Per-pixel lighting utilities: height maps turned into mipmapped normal-map
// textures, a cube map of unit direction vectors, a register-combiner set-up for
// a bump pass, and a table-driven reciprocal square root.
//
// Normal-map texels are four bytes: 0 = blue = normal z, 1 = green = y,
// 2 = red = x, 3 = alpha, rows packed tightly, first row first (uploaded as
// GL_BGRA). A component n in [-1, 1] is stored as rnd(128 + 127 n).
#pragma once

#include <cstdint>

#include "core/GlApi.h"

extern uint8_t g_rsqrtTable[128];  // filled by buildRsqrtTable

// A new map of width x height texels (alpha 255) from heights[y * pitch + x] / 255,
// the right and lower neighbours wrapping at pitch and rows. The caller frees it
// with free(); null when the sizes are not positive or there is no memory.
uint8_t* heightToNormalMap(const uint8_t* heights, int width, int height, int pitch, int rows, float scale);

// Frees map and returns the next mip level, halfWidth x halfHeight texels, from
// 2x2 blocks (alpha-weighted, renormalised). Blocks that would land outside the
// next level (odd sizes) are dropped. Null when there is no memory.
uint8_t* downsampleNormalMap(uint8_t* map, int width, int height, int halfWidth, int halfHeight);

// Level 0 and every halved level down to 1x1 into the texture bound to
// GL_TEXTURE_2D; sets no texture parameters and frees all it allocated.
void uploadNormalMap(const uint8_t* heights, int width, int height, int pitch, int rows, float scale);

// Fills the six faces of the bound cube-map texture, size x size texels each,
// with the texel directions as rnd(127 d + 128) bytes. Ends the process with
// status 1 when its buffer cannot be allocated.
void makeNormalizedVectorCubeMap(int size);

// The unit direction through the centre of texel (column, row) of a cube-map face
// (0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z), in OpenGL's face orientation.
void cubeMapDirection(int face, int size, int column, int row, float out[3]);
template <class Vector>
void cubeMapDirection(int face, int size, int column, int row, Vector& out) {
    float d[3];
    cubeMapDirection(face, size, column, row, d);
    out.x = d[0];
    out.y = d[1];
    out.z = d[2];
}

// Configures and enables NV register combiners for a bump pass. Mode 7 uses two
// general combiners, mode 8 a blue-channel variant; a nonzero flag forces mode 7.
// Does nothing when the combiner entry points are not there.
void setupBumpCombiners(int mode, int flag);

void buildRsqrtTable();
// About 1/sqrt(x) for positive normal x: a table seed and one Newton step.
float fastRsqrt(float x);
