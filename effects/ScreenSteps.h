// Small drawing steps shared by the 2D screen effects of this folder.
#pragma once

#include "core/GlApi.h"

namespace screensteps {

// Projection glOrtho(0, 640, 0, 480, -1, 1), identity modelview.
void ortho640();
// Texturing off on the second texture unit; unit 0 active afterwards. Nothing
// without the multitexture entry point.
void unitOneOff();
// Depth test, culling and lighting off; texturing on without generation; id bound.
void texturedSetup(GLuint id);
// Colour white; depth test, culling and lighting on; blending off.
void restore();
// One GL_QUADS quad at z = 0 from (x0, y0) to (x1, y1), texture row 0 at y1:
// (0, 1) at (x0, y0); (1, 1) at (x1, y0); (1, 0) at (x1, y1); (0, 0) at (x0, y1).
void texturedQuad(float x0, float y0, float x1, float y1);

}  // namespace screensteps
