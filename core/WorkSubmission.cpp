// Flushing a frame's drawing in pieces.
#include "core/WorkSubmission.h"

#include "core/GlApi.h"

namespace submission {

namespace {
int g_trianglesInPiece = 0;  // one rendering context, drawn from one thread
}  // namespace

void flushPiece() {
    glFlush();
    g_trianglesInPiece = 0;
}

void addTriangles(int count) {
    if (count <= 0) return;
    g_trianglesInPiece += count;
    if (g_trianglesInPiece >= kTrianglesPerPiece) flushPiece();
}

}  // namespace submission
