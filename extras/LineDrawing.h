// What the line effects share: the noise sum and grey, the additive line state,
// the video they read pixels from, and the noise line field.
#pragma once

#include "extras/VideoTexture.h"

// Sum over k < octaves of persistence^k noise3f(x 2^k, y 2^k, z), in float.
float lineNoiseSum(float x, float y, float z, int octaves, float persistence);
// The low 8 bits of rint(|four-octave sum| * 100).
unsigned char lineNoiseGrey(float x, float y, float z, float persistence);

// Lighting and texturing off, additive blending, no depth test, 4-pixel lines.
void beginAdditiveLines();
// Blending off, depth test on again.
void endAdditiveLines();

// The effects' video set-up: no pixels, a memory dc, DrawDib, then
// "textures/test5.avi". closeLineVideo also frees the memory dc.
void openLineVideo(VideoTexture& video);
void closeLineVideo(VideoTexture& video);

// The 64 x 64 field of vertical lines over the plane y = 0, swaying with the
// noise at t / 4; the greys are written into the visited pixels.
void drawNoiseLineField(unsigned char* pixels, float t, int frameSize, int originX, int originZ, float persistence);

// Byte offset of pixel (column i, row j) of the bottom-up 256 x 256 frame buffer.
inline int framePixelOffset(int i, int j) { return 3 * i + 768 * j; }
