// A diagnostic the demo itself never calls: text over the picture. (The other,
// the log of the textures loaded so far, is writeTextureLog beside the texture
// manager.)
#pragma once

#include "core/GlApi.h"

// Glyph atlas: codes 32 to 159 in 16 columns and 8 rows, codes 32 to 47 on top.
// Nothing loads one, so it stays 0 and glyphs are white boxes.
extern GLuint g_fontTexture;

// printf-style text with the first glyph's lower left corner at x pixels from the
// left and y from the top of the g_width x g_height space. Glyphs are size high
// and size/2 wide; the pen moves size * 0.45 (rounded) per character. At most
// 1023 characters are drawn.
void drawText(int x, int y, float size, const char* format, ...) __attribute__((format(printf, 4, 5)));
