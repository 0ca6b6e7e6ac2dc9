// Handing a frame's drawing to the renderer in pieces. A software renderer
// bins the triangles on the calling thread and rasterizes them on its own
// threads only once they are flushed; flushed in pieces, one piece is
// rasterized while the program transforms and bins the next, instead of the
// whole frame waiting for the swap. A flush changes no pixel and costs a
// hardware driver one more command submission.
#pragma once

namespace submission {

// Triangles of opaque geometry after which a scene's opaque pass is flushed:
// small enough that the rasterizer starts early, large enough that the
// per-flush cost stays far below the work it hands on.
constexpr int kTrianglesPerPiece = 8000;

// Hands everything drawn so far to the renderer (glFlush) and starts a new piece.
void flushPiece();

// Counts triangles handed to OpenGL for the current piece (a group that its
// clip test then leaves out still counts) and flushes once the piece holds
// kTrianglesPerPiece or more.
void addTriangles(int count);

}  // namespace submission
