// Marching cubes over a grid of cached corner values, seeded at the balls and
// spread through the cube faces that the surface crosses.
#include "extras/Metaballs.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/GlApi.h"
#include "platform/crt/Random.h"

// These are the unit offsets of the eight cube corners. Bit c of a cube case stands for corner c
// at this offset from the cell's lowest corner.
const float g_mcCornerOffsets[8][3] = {
    {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1},
};

// Edge e joins these two corners. polygoniseCell interpolates each edge's vertex from its first
// corner toward its second.
const signed char g_mcEdgeCorners[12][2] = {
    {0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6}, {7, 6}, {4, 7}, {0, 4}, {1, 5}, {3, 7}, {2, 6},
};

// There is one row per cube case. Each row lists edge numbers in triples, one triangle per triple,
// and ends at the first -1. A row holds at most 15 entries, so the 16th is always -1.
const signed char g_mcTriangleTable[256][16] = {
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {3, 0, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {9, 0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {3, 1, 8, 1, 9, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {11, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {3, 0, 8, 11, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {11, 9, 2, 9, 0, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {3, 2, 8, 8, 2, 11, 8, 11, 9, -1, -1, -1, -1, -1, -1, -1},
    {2, 3, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {2, 0, 10, 0, 8, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 1, 9, 10, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {2, 1, 10, 10, 1, 9, 10, 9, 8, -1, -1, -1, -1, -1, -1, -1},
    {1, 3, 11, 3, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {1, 0, 11, 11, 0, 8, 11, 8, 10, -1, -1, -1, -1, -1, -1, -1},
    {0, 3, 9, 9, 3, 10, 9, 10, 11, -1, -1, -1, -1, -1, -1, -1},
    {11, 9, 8, 10, 11, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {8, 4, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 4, 3, 4, 7, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {9, 0, 1, 7, 8, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {9, 4, 1, 1, 4, 7, 1, 7, 3, -1, -1, -1, -1, -1, -1, -1},
    {11, 1, 2, 7, 8, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {7, 3, 4, 4, 3, 0, 11, 1, 2, -1, -1, -1, -1, -1, -1, -1},
    {11, 9, 2, 2, 9, 0, 7, 8, 4, -1, -1, -1, -1, -1, -1, -1},
    {9, 2, 11, 7, 2, 9, 3, 2, 7, 4, 7, 9, -1, -1, -1, -1},
    {7, 8, 4, 2, 3, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {7, 10, 4, 4, 10, 2, 4, 2, 0, -1, -1, -1, -1, -1, -1, -1},
    {1, 9, 0, 7, 8, 4, 10, 2, 3, -1, -1, -1, -1, -1, -1, -1},
    {10, 4, 7, 10, 9, 4, 2, 9, 10, 1, 9, 2, -1, -1, -1, -1},
    {1, 3, 11, 11, 3, 10, 4, 7, 8, -1, -1, -1, -1, -1, -1, -1},
    {11, 1, 10, 10, 1, 4, 4, 1, 0, 4, 7, 10, -1, -1, -1, -1},
    {8, 4, 7, 10, 9, 0, 11, 9, 10, 3, 10, 0, -1, -1, -1, -1},
    {10, 4, 7, 9, 4, 10, 11, 9, 10, -1, -1, -1, -1, -1, -1, -1},
    {4, 9, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {4, 9, 5, 3, 0, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {4, 0, 5, 0, 1, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {4, 8, 5, 5, 8, 3, 5, 3, 1, -1, -1, -1, -1, -1, -1, -1},
    {11, 1, 2, 4, 9, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {8, 3, 0, 11, 1, 2, 5, 4, 9, -1, -1, -1, -1, -1, -1, -1},
    {11, 5, 2, 2, 5, 4, 2, 4, 0, -1, -1, -1, -1, -1, -1, -1},
    {5, 2, 11, 5, 3, 2, 4, 3, 5, 8, 3, 4, -1, -1, -1, -1},
    {4, 9, 5, 10, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {2, 0, 10, 10, 0, 8, 5, 4, 9, -1, -1, -1, -1, -1, -1, -1},
    {4, 0, 5, 5, 0, 1, 10, 2, 3, -1, -1, -1, -1, -1, -1, -1},
    {5, 2, 1, 8, 2, 5, 10, 2, 8, 5, 4, 8, -1, -1, -1, -1},
    {10, 11, 3, 3, 11, 1, 4, 9, 5, -1, -1, -1, -1, -1, -1, -1},
    {5, 4, 9, 1, 0, 8, 1, 8, 11, 11, 8, 10, -1, -1, -1, -1},
    {0, 5, 4, 10, 5, 0, 11, 5, 10, 3, 10, 0, -1, -1, -1, -1},
    {8, 5, 4, 11, 5, 8, 10, 11, 8, -1, -1, -1, -1, -1, -1, -1},
    {8, 9, 7, 9, 5, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 9, 3, 3, 9, 5, 3, 5, 7, -1, -1, -1, -1, -1, -1, -1},
    {8, 0, 7, 7, 0, 1, 7, 1, 5, -1, -1, -1, -1, -1, -1, -1},
    {3, 1, 5, 7, 3, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {8, 9, 7, 7, 9, 5, 2, 11, 1, -1, -1, -1, -1, -1, -1, -1},
    {2, 11, 1, 0, 9, 5, 0, 5, 3, 3, 5, 7, -1, -1, -1, -1},
    {2, 8, 0, 5, 8, 2, 7, 8, 5, 2, 11, 5, -1, -1, -1, -1},
    {5, 2, 11, 3, 2, 5, 7, 3, 5, -1, -1, -1, -1, -1, -1, -1},
    {5, 7, 9, 9, 7, 8, 2, 3, 10, -1, -1, -1, -1, -1, -1, -1},
    {7, 9, 5, 2, 9, 7, 0, 9, 2, 10, 2, 7, -1, -1, -1, -1},
    {10, 2, 3, 8, 0, 1, 8, 1, 7, 7, 1, 5, -1, -1, -1, -1},
    {1, 10, 2, 7, 10, 1, 5, 7, 1, -1, -1, -1, -1, -1, -1, -1},
    {8, 9, 5, 7, 8, 5, 3, 11, 1, 10, 11, 3, -1, -1, -1, -1},
    {0, 5, 7, 9, 5, 0, 0, 7, 10, 11, 1, 0, 0, 10, 11, -1},
    {0, 10, 11, 3, 10, 0, 0, 11, 5, 7, 8, 0, 0, 5, 7, -1},
    {5, 10, 11, 5, 7, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {5, 11, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {3, 0, 8, 6, 5, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {1, 9, 0, 6, 5, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {3, 1, 8, 8, 1, 9, 6, 5, 11, -1, -1, -1, -1, -1, -1, -1},
    {5, 1, 6, 1, 2, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {5, 1, 6, 6, 1, 2, 8, 3, 0, -1, -1, -1, -1, -1, -1, -1},
    {5, 9, 6, 6, 9, 0, 6, 0, 2, -1, -1, -1, -1, -1, -1, -1},
    {8, 5, 9, 2, 5, 8, 6, 5, 2, 8, 3, 2, -1, -1, -1, -1},
    {10, 2, 3, 5, 11, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {8, 10, 0, 0, 10, 2, 5, 11, 6, -1, -1, -1, -1, -1, -1, -1},
    {9, 0, 1, 10, 2, 3, 6, 5, 11, -1, -1, -1, -1, -1, -1, -1},
    {6, 5, 11, 2, 1, 9, 2, 9, 10, 10, 9, 8, -1, -1, -1, -1},
    {10, 6, 3, 3, 6, 5, 3, 5, 1, -1, -1, -1, -1, -1, -1, -1},
    {10, 0, 8, 5, 0, 10, 1, 0, 5, 6, 5, 10, -1, -1, -1, -1},
    {6, 3, 10, 6, 0, 3, 5, 0, 6, 9, 0, 5, -1, -1, -1, -1},
    {9, 6, 5, 10, 6, 9, 8, 10, 9, -1, -1, -1, -1, -1, -1, -1},
    {6, 5, 11, 8, 4, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 4, 3, 3, 4, 7, 11, 6, 5, -1, -1, -1, -1, -1, -1, -1},
    {0, 1, 9, 6, 5, 11, 7, 8, 4, -1, -1, -1, -1, -1, -1, -1},
    {5, 11, 6, 7, 1, 9, 3, 1, 7, 4, 7, 9, -1, -1, -1, -1},
    {2, 6, 1, 1, 6, 5, 8, 4, 7, -1, -1, -1, -1, -1, -1, -1},
    {5, 1, 2, 6, 5, 2, 4, 3, 0, 7, 3, 4, -1, -1, -1, -1},
    {7, 8, 4, 5, 9, 0, 5, 0, 6, 6, 0, 2, -1, -1, -1, -1},
    {9, 7, 3, 4, 7, 9, 9, 3, 2, 6, 5, 9, 9, 2, 6, -1},
    {2, 3, 10, 4, 7, 8, 5, 11, 6, -1, -1, -1, -1, -1, -1, -1},
    {6, 5, 11, 2, 4, 7, 0, 4, 2, 10, 2, 7, -1, -1, -1, -1},
    {9, 0, 1, 8, 4, 7, 10, 2, 3, 6, 5, 11, -1, -1, -1, -1},
    {1, 9, 2, 2, 9, 10, 10, 9, 4, 4, 7, 10, 6, 5, 11, -1},
    {7, 8, 4, 5, 3, 10, 1, 3, 5, 6, 5, 10, -1, -1, -1, -1},
    {10, 5, 1, 6, 5, 10, 10, 1, 0, 4, 7, 10, 10, 0, 4, -1},
    {9, 0, 5, 5, 0, 6, 6, 0, 3, 3, 10, 6, 7, 8, 4, -1},
    {9, 6, 5, 10, 6, 9, 9, 4, 7, 9, 7, 10, -1, -1, -1, -1},
    {9, 11, 4, 11, 6, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {6, 4, 11, 11, 4, 9, 3, 0, 8, -1, -1, -1, -1, -1, -1, -1},
    {1, 11, 0, 0, 11, 6, 0, 6, 4, -1, -1, -1, -1, -1, -1, -1},
    {1, 8, 3, 6, 8, 1, 4, 8, 6, 11, 6, 1, -1, -1, -1, -1},
    {9, 1, 4, 4, 1, 2, 4, 2, 6, -1, -1, -1, -1, -1, -1, -1},
    {8, 3, 0, 9, 1, 2, 9, 2, 4, 4, 2, 6, -1, -1, -1, -1},
    {4, 0, 2, 6, 4, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {2, 8, 3, 4, 8, 2, 6, 4, 2, -1, -1, -1, -1, -1, -1, -1},
    {9, 11, 4, 4, 11, 6, 3, 10, 2, -1, -1, -1, -1, -1, -1, -1},
    {2, 0, 8, 10, 2, 8, 11, 4, 9, 6, 4, 11, -1, -1, -1, -1},
    {2, 3, 10, 6, 0, 1, 4, 0, 6, 11, 6, 1, -1, -1, -1, -1},
    {1, 6, 4, 11, 6, 1, 1, 4, 8, 10, 2, 1, 1, 8, 10, -1},
    {4, 9, 6, 6, 9, 3, 3, 9, 1, 3, 10, 6, -1, -1, -1, -1},
    {1, 8, 10, 0, 8, 1, 1, 10, 6, 4, 9, 1, 1, 6, 4, -1},
    {6, 3, 10, 0, 3, 6, 4, 0, 6, -1, -1, -1, -1, -1, -1, -1},
    {8, 6, 4, 8, 10, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {6, 7, 11, 11, 7, 8, 11, 8, 9, -1, -1, -1, -1, -1, -1, -1},
    {3, 0, 7, 7, 0, 11, 11, 0, 9, 11, 6, 7, -1, -1, -1, -1},
    {7, 11, 6, 7, 1, 11, 8, 1, 7, 0, 1, 8, -1, -1, -1, -1},
    {7, 11, 6, 1, 11, 7, 3, 1, 7, -1, -1, -1, -1, -1, -1, -1},
    {6, 1, 2, 8, 1, 6, 9, 1, 8, 7, 8, 6, -1, -1, -1, -1},
    {9, 2, 6, 1, 2, 9, 9, 6, 7, 3, 0, 9, 9, 7, 3, -1},
    {0, 7, 8, 6, 7, 0, 2, 6, 0, -1, -1, -1, -1, -1, -1, -1},
    {2, 7, 3, 2, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {10, 2, 3, 8, 11, 6, 9, 11, 8, 7, 8, 6, -1, -1, -1, -1},
    {7, 2, 0, 10, 2, 7, 7, 0, 9, 11, 6, 7, 7, 9, 11, -1},
    {0, 1, 8, 8, 1, 7, 7, 1, 11, 11, 6, 7, 10, 2, 3, -1},
    {1, 10, 2, 7, 10, 1, 1, 11, 6, 1, 6, 7, -1, -1, -1, -1},
    {6, 8, 9, 7, 8, 6, 6, 9, 1, 3, 10, 6, 6, 1, 3, -1},
    {1, 0, 9, 7, 10, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 7, 8, 6, 7, 0, 0, 3, 10, 0, 10, 6, -1, -1, -1, -1},
    {6, 7, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {10, 7, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {8, 3, 0, 6, 10, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {9, 0, 1, 6, 10, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {9, 8, 1, 1, 8, 3, 6, 10, 7, -1, -1, -1, -1, -1, -1, -1},
    {2, 11, 1, 7, 6, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {11, 1, 2, 8, 3, 0, 7, 6, 10, -1, -1, -1, -1, -1, -1, -1},
    {0, 2, 9, 9, 2, 11, 7, 6, 10, -1, -1, -1, -1, -1, -1, -1},
    {7, 6, 10, 3, 2, 11, 3, 11, 8, 8, 11, 9, -1, -1, -1, -1},
    {3, 7, 2, 7, 6, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {8, 7, 0, 0, 7, 6, 0, 6, 2, -1, -1, -1, -1, -1, -1, -1},
    {6, 2, 7, 7, 2, 3, 9, 0, 1, -1, -1, -1, -1, -1, -1, -1},
    {2, 1, 6, 6, 1, 8, 8, 1, 9, 6, 8, 7, -1, -1, -1, -1},
    {6, 11, 7, 7, 11, 1, 7, 1, 3, -1, -1, -1, -1, -1, -1, -1},
    {6, 11, 7, 11, 1, 7, 7, 1, 8, 8, 1, 0, -1, -1, -1, -1},
    {7, 0, 3, 11, 0, 7, 9, 0, 11, 7, 6, 11, -1, -1, -1, -1},
    {11, 7, 6, 8, 7, 11, 9, 8, 11, -1, -1, -1, -1, -1, -1, -1},
    {4, 6, 8, 6, 10, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {10, 3, 6, 6, 3, 0, 6, 0, 4, -1, -1, -1, -1, -1, -1, -1},
    {10, 8, 6, 6, 8, 4, 1, 9, 0, -1, -1, -1, -1, -1, -1, -1},
    {6, 9, 4, 3, 9, 6, 1, 9, 3, 6, 10, 3, -1, -1, -1, -1},
    {4, 6, 8, 8, 6, 10, 1, 2, 11, -1, -1, -1, -1, -1, -1, -1},
    {11, 1, 2, 10, 3, 0, 10, 0, 6, 6, 0, 4, -1, -1, -1, -1},
    {8, 4, 10, 10, 4, 6, 9, 0, 2, 9, 2, 11, -1, -1, -1, -1},
    {3, 11, 9, 2, 11, 3, 3, 9, 4, 6, 10, 3, 3, 4, 6, -1},
    {3, 8, 2, 2, 8, 4, 2, 4, 6, -1, -1, -1, -1, -1, -1, -1},
    {2, 0, 4, 2, 4, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 1, 9, 4, 2, 3, 6, 2, 4, 8, 4, 3, -1, -1, -1, -1},
    {4, 1, 9, 2, 1, 4, 6, 2, 4, -1, -1, -1, -1, -1, -1, -1},
    {3, 8, 1, 1, 8, 6, 6, 8, 4, 1, 6, 11, -1, -1, -1, -1},
    {0, 11, 1, 6, 11, 0, 4, 6, 0, -1, -1, -1, -1, -1, -1, -1},
    {3, 4, 6, 8, 4, 3, 3, 6, 11, 9, 0, 3, 3, 11, 9, -1},
    {4, 11, 9, 4, 6, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {5, 4, 9, 10, 7, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {3, 0, 8, 5, 4, 9, 6, 10, 7, -1, -1, -1, -1, -1, -1, -1},
    {1, 5, 0, 0, 5, 4, 10, 7, 6, -1, -1, -1, -1, -1, -1, -1},
    {6, 10, 7, 4, 8, 3, 4, 3, 5, 5, 3, 1, -1, -1, -1, -1},
    {4, 9, 5, 2, 11, 1, 10, 7, 6, -1, -1, -1, -1, -1, -1, -1},
    {7, 6, 10, 11, 1, 2, 3, 0, 8, 5, 4, 9, -1, -1, -1, -1},
    {10, 7, 6, 11, 5, 4, 11, 4, 2, 2, 4, 0, -1, -1, -1, -1},
    {8, 3, 4, 4, 3, 5, 5, 3, 2, 2, 11, 5, 6, 10, 7, -1},
    {3, 7, 2, 2, 7, 6, 9, 5, 4, -1, -1, -1, -1, -1, -1, -1},
    {4, 9, 5, 6, 0, 8, 2, 0, 6, 7, 6, 8, -1, -1, -1, -1},
    {2, 3, 6, 6, 3, 7, 0, 1, 5, 0, 5, 4, -1, -1, -1, -1},
    {8, 6, 2, 7, 6, 8, 8, 2, 1, 5, 4, 8, 8, 1, 5, -1},
    {4, 9, 5, 6, 11, 1, 6, 1, 7, 7, 1, 3, -1, -1, -1, -1},
    {11, 1, 6, 6, 1, 7, 7, 1, 0, 0, 8, 7, 4, 9, 5, -1},
    {11, 4, 0, 5, 4, 11, 11, 0, 3, 7, 6, 11, 11, 3, 7, -1},
    {11, 7, 6, 8, 7, 11, 11, 5, 4, 11, 4, 8, -1, -1, -1, -1},
    {5, 6, 9, 9, 6, 10, 9, 10, 8, -1, -1, -1, -1, -1, -1, -1},
    {10, 3, 6, 3, 0, 6, 6, 0, 5, 5, 0, 9, -1, -1, -1, -1},
    {8, 0, 10, 10, 0, 5, 5, 0, 1, 10, 5, 6, -1, -1, -1, -1},
    {3, 6, 10, 5, 6, 3, 1, 5, 3, -1, -1, -1, -1, -1, -1, -1},
    {11, 1, 2, 10, 9, 5, 8, 9, 10, 6, 10, 5, -1, -1, -1, -1},
    {3, 0, 10, 10, 0, 6, 6, 0, 9, 9, 5, 6, 11, 1, 2, -1},
    {5, 10, 8, 6, 10, 5, 5, 8, 0, 2, 11, 5, 5, 0, 2, -1},
    {3, 6, 10, 5, 6, 3, 3, 2, 11, 3, 11, 5, -1, -1, -1, -1},
    {9, 5, 8, 8, 5, 2, 2, 5, 6, 2, 3, 8, -1, -1, -1, -1},
    {6, 9, 5, 0, 9, 6, 2, 0, 6, -1, -1, -1, -1, -1, -1, -1},
    {8, 1, 5, 0, 1, 8, 8, 5, 6, 2, 3, 8, 8, 6, 2, -1},
    {6, 1, 5, 6, 2, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {6, 1, 3, 11, 1, 6, 6, 3, 8, 9, 5, 6, 6, 8, 9, -1},
    {0, 11, 1, 6, 11, 0, 0, 9, 5, 0, 5, 6, -1, -1, -1, -1},
    {8, 0, 3, 11, 5, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {6, 11, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {11, 10, 5, 10, 7, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {11, 10, 5, 5, 10, 7, 0, 8, 3, -1, -1, -1, -1, -1, -1, -1},
    {7, 5, 10, 10, 5, 11, 0, 1, 9, -1, -1, -1, -1, -1, -1, -1},
    {5, 11, 7, 7, 11, 10, 1, 9, 8, 1, 8, 3, -1, -1, -1, -1},
    {2, 10, 1, 1, 10, 7, 1, 7, 5, -1, -1, -1, -1, -1, -1, -1},
    {3, 0, 8, 7, 1, 2, 5, 1, 7, 10, 7, 2, -1, -1, -1, -1},
    {5, 9, 7, 7, 9, 2, 2, 9, 0, 7, 2, 10, -1, -1, -1, -1},
    {2, 7, 5, 10, 7, 2, 2, 5, 9, 8, 3, 2, 2, 9, 8, -1},
    {11, 2, 5, 5, 2, 3, 5, 3, 7, -1, -1, -1, -1, -1, -1, -1},
    {0, 8, 2, 2, 8, 5, 5, 8, 7, 5, 11, 2, -1, -1, -1, -1},
    {1, 9, 0, 3, 5, 11, 7, 5, 3, 2, 3, 11, -1, -1, -1, -1},
    {2, 9, 8, 1, 9, 2, 2, 8, 7, 5, 11, 2, 2, 7, 5, -1},
    {5, 1, 3, 5, 3, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {7, 0, 8, 1, 0, 7, 5, 1, 7, -1, -1, -1, -1, -1, -1, -1},
    {3, 9, 0, 5, 9, 3, 7, 5, 3, -1, -1, -1, -1, -1, -1, -1},
    {7, 9, 8, 7, 5, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {4, 5, 8, 8, 5, 11, 8, 11, 10, -1, -1, -1, -1, -1, -1, -1},
    {4, 5, 0, 0, 5, 10, 10, 5, 11, 0, 10, 3, -1, -1, -1, -1},
    {9, 0, 1, 11, 8, 4, 10, 8, 11, 5, 11, 4, -1, -1, -1, -1},
    {4, 11, 10, 5, 11, 4, 4, 10, 3, 1, 9, 4, 4, 3, 1, -1},
    {1, 2, 5, 5, 2, 8, 8, 2, 10, 8, 4, 5, -1, -1, -1, -1},
    {10, 0, 4, 3, 0, 10, 10, 4, 5, 1, 2, 10, 10, 5, 1, -1},
    {5, 0, 2, 9, 0, 5, 5, 2, 10, 8, 4, 5, 5, 10, 8, -1},
    {5, 9, 4, 3, 2, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {11, 2, 5, 2, 3, 5, 5, 3, 4, 4, 3, 8, -1, -1, -1, -1},
    {2, 5, 11, 4, 5, 2, 0, 4, 2, -1, -1, -1, -1, -1, -1, -1},
    {2, 3, 11, 11, 3, 5, 5, 3, 8, 8, 4, 5, 9, 0, 1, -1},
    {2, 5, 11, 4, 5, 2, 2, 1, 9, 2, 9, 4, -1, -1, -1, -1},
    {5, 8, 4, 3, 8, 5, 1, 3, 5, -1, -1, -1, -1, -1, -1, -1},
    {5, 0, 4, 5, 1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {5, 8, 4, 3, 8, 5, 5, 9, 0, 5, 0, 3, -1, -1, -1, -1},
    {5, 9, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {7, 4, 10, 10, 4, 9, 10, 9, 11, -1, -1, -1, -1, -1, -1, -1},
    {3, 0, 8, 7, 4, 9, 7, 9, 10, 10, 9, 11, -1, -1, -1, -1},
    {10, 1, 11, 4, 1, 10, 0, 1, 4, 10, 7, 4, -1, -1, -1, -1},
    {4, 3, 1, 8, 3, 4, 4, 1, 11, 10, 7, 4, 4, 11, 10, -1},
    {7, 4, 10, 4, 9, 10, 10, 9, 2, 2, 9, 1, -1, -1, -1, -1},
    {4, 9, 7, 7, 9, 10, 10, 9, 1, 1, 2, 10, 3, 0, 8, -1},
    {4, 10, 7, 2, 10, 4, 0, 2, 4, -1, -1, -1, -1, -1, -1, -1},
    {4, 10, 7, 2, 10, 4, 4, 8, 3, 4, 3, 2, -1, -1, -1, -1},
    {11, 2, 9, 9, 2, 7, 7, 2, 3, 9, 7, 4, -1, -1, -1, -1},
    {7, 9, 11, 4, 9, 7, 7, 11, 2, 0, 8, 7, 7, 2, 0, -1},
    {11, 3, 7, 2, 3, 11, 11, 7, 4, 0, 1, 11, 11, 4, 0, -1},
    {2, 1, 11, 4, 8, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {1, 4, 9, 7, 4, 1, 3, 7, 1, -1, -1, -1, -1, -1, -1, -1},
    {1, 4, 9, 7, 4, 1, 1, 0, 8, 1, 8, 7, -1, -1, -1, -1},
    {3, 4, 0, 3, 7, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {7, 4, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {8, 9, 11, 8, 11, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {9, 3, 0, 10, 3, 9, 11, 10, 9, -1, -1, -1, -1, -1, -1, -1},
    {11, 0, 1, 8, 0, 11, 10, 8, 11, -1, -1, -1, -1, -1, -1, -1},
    {11, 3, 1, 11, 10, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {10, 1, 2, 9, 1, 10, 8, 9, 10, -1, -1, -1, -1, -1, -1, -1},
    {9, 3, 0, 10, 3, 9, 9, 1, 2, 9, 2, 10, -1, -1, -1, -1},
    {10, 0, 2, 10, 8, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {10, 3, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {8, 2, 3, 11, 2, 8, 9, 11, 8, -1, -1, -1, -1, -1, -1, -1},
    {2, 9, 11, 2, 0, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {8, 2, 3, 11, 2, 8, 8, 0, 1, 8, 1, 11, -1, -1, -1, -1},
    {2, 1, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {8, 1, 3, 8, 9, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {1, 0, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {8, 0, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
};

// buildCubeFaceTable must run before polygonise. While the table is all zero, no neighbours are
// pushed and only the seed cells are polygonised.
unsigned char g_cubeFaceTable[256] = {};

namespace {

// A fixed seed makes the balls start from the same targets and timers every time the class is
// constructed.
constexpr int kSeed = 500;
// Each ball gains this much speed per unit of dt, in the direction of its target.
constexpr float kAcceleration = 0.1f;
// This caps each ball's speed, so that it travels at most 0.2 per unit of dt.
constexpr float kMaxSpeed = 0.2f;
// This floors the squared distance in fieldValue, so a ball contributes at most 10000 times its
// strength at its own centre.
constexpr float kMinDistanceSquared = 0.0001f;

// A coordinate within [-0.5, 0.5] from one draw of the generator.
float randomTargetCoordinate() {
    // The draw divided by kRandMax lies in [0, 1]; doubling and subtracting 1 gives [-1, 1], and
    // halving gives [-0.5, 0.5]. A draw of half kRandMax gives 0.
    return (static_cast<float>(crt::rand()) * 2.0f / static_cast<float>(crt::kRandMax) - 1.0f) * 0.5f;
}

// This is a countdown in [0, 1] until the ball picks a new target.
float randomTimer() { return static_cast<float>(crt::rand()) / static_cast<float>(crt::kRandMax); }

}  // namespace

// A face's bit is set when that face's corners are mixed, some above the threshold and some not,
// since only such faces carry the surface into the neighbouring cell. Cases 0 and 255 therefore
// map to 0.
void buildCubeFaceTable() {
    // Corner masks of the faces, in the order of their bits.
    static const unsigned char kFaceMasks[6] = {0x66, 0x99, 0xf0, 0x0f, 0xcc, 0x33};
    for (int c = 0; c < 256; ++c) {
        unsigned char bits = 0;
        for (int f = 0; f < 6; ++f) {
            const int m = kFaceMasks[f];
            // If a face has both set and unset corners in c, the masked value is neither 0 nor the
            // whole mask. The bit order f must match the order of directions in pushNeighbours.
            if ((c & m) != 0 && (c & m) != m) bits |= static_cast<unsigned char>(1u << f);
        }
        g_cubeFaceTable[c] = bits;
    }
}

// A zero vector is left unchanged, so callers get either a unit vector or zero.
void normalizeIfNonZero(float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f) return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

// This evaluates a cubic Bezier whose inner control points lie a third of the chord's length along
// each direction. s = 0 gives from and s = 1 gives to. meanDir is the plain average of the two
// directions and is not normalised.
void cubicSegment(const float from[3], const float to[3], const float dirFrom[3], const float dirTo[3], float s,
                  float point[3], float meanDir[3]) {
    float chord[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const float length = std::sqrt(chord[0] * chord[0] + chord[1] * chord[1] + chord[2] * chord[2]);
    // Hermite tangents of the chord's length, as Bezier control points.
    const float reach = length / 3.0f;
    const float r = 1.0f - s;
    // These are the Bernstein weights; at s = 0.5 they are 0.125, 0.375, 0.375 and 0.125, and they
    // always sum to 1.
    const float b0 = r * r * r, b1 = 3.0f * r * r * s, b2 = 3.0f * r * s * s, b3 = s * s * s;
    for (int c = 0; c < 3; ++c) {
        const float p1 = from[c] + reach * dirFrom[c];
        const float p2 = to[c] - reach * dirTo[c];
        point[c] = b0 * from[c] + b1 * p1 + b2 * p2 + b3 * to[c];
        meanDir[c] = (dirFrom[c] + dirTo[c]) * 0.5f;
    }
}

void planarShadowMatrix(float matrix[16], const double plane[4], const float light[4]) {
    const double dot = plane[0] * light[0] + plane[1] * light[1] + plane[2] * light[2] + plane[3] * light[3];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            matrix[col * 4 + row] =
                static_cast<float>((row == col ? dot : 0.0) - static_cast<double>(light[row]) * plane[col]);
}

// Only the targets, timers and strengths are set here. The surface cannot be built until initGrid
// has allocated the grid and batch buffers.
Metaballs::Metaballs() {
    balls = new MetaballBlob[ballCount];
    stack = new int[stackCapacity][3];
    crt::srand(kSeed);
    for (int b = 0; b < ballCount; ++b) {
        MetaballBlob& ball = balls[b];
        // The draws come in a fixed order, x, y, z and then the timer for each ball, so every ball
        // gets the same values on each construction.
        for (int c = 0; c < 3; ++c) ball.target[c] = randomTargetCoordinate();
        ball.timer = randomTimer();
        ball.strength = 1.0f;
    }
}

Metaballs::~Metaballs() {
    delete[] balls;
    delete[] stack;
    delete[] vertices;
    delete[] indices;
    delete[] cornerCache;
    delete[] cornerDone;
    delete[] cellState;
}

// The grid spans [-1, 1] on each axis. For n = 32, cellSize is 0.0625, with 33^3 = 35937 corners
// and 32768 cells. An n outside the range leaves the object without a grid, so polygonise then
// does nothing.
void Metaballs::initGrid(int n) {
    if (n < 1 || n > 1024) return;  // (n + 1)^3 must stay well inside int
    gridSize = n;
    cellSize = 2.0f / static_cast<float>(n);
    const size_t corners = static_cast<size_t>(n + 1) * (n + 1) * (n + 1);
    const size_t cells = static_cast<size_t>(n) * n * n;
    // One cell adds at most 12 vertices and 15 indices. So kMetaballFlushAt plus 15 must stay
    // within kMetaballBatchSize, and vertex numbers must fit the 16-bit indices.
    vertices = new MetaballVertex[kMetaballBatchSize];
    indices = new uint16_t[kMetaballBatchSize];
    cornerCache = new float[corners];
    // The value-initialised buffers start at zero: no corner is cached and every cell is
    // unvisited.
    cornerDone = new uint8_t[corners]();
    cellState = new uint8_t[cells]();
}

// This is an explicit Euler step. The position moves with the old velocity first, and the velocity
// is then steered and capped for the next call.
int Metaballs::update(float dt) {
    const float low = cellSize - 1.0f;
    const float high = 1.0f - cellSize;
    for (int b = 0; b < ballCount; ++b) {
        MetaballBlob& ball = balls[b];
        for (int c = 0; c < 3; ++c) ball.position[c] += dt * ball.velocity[c];
        ball.timer -= dt;
        // When the timer runs out, the ball draws a new timer and target. The number of draws per
        // call depends on how many timers expire, which shifts all later random values.
        if (ball.timer < 0.0f) {
            ball.timer = randomTimer();
            for (int c = 0; c < 3; ++c) ball.target[c] = randomTargetCoordinate();
        }
        float d[3];
        for (int c = 0; c < 3; ++c) d[c] = ball.target[c] - ball.position[c];
        const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // A ball sitting exactly on its target gets no steering, which avoids a division by zero.
        if (distance > 0.0f)
            for (int c = 0; c < 3; ++c) ball.velocity[c] += d[c] / distance * dt * kAcceleration;
        const float speed2 = ball.velocity[0] * ball.velocity[0] + ball.velocity[1] * ball.velocity[1] +
                             ball.velocity[2] * ball.velocity[2];
        // The speed is compared squared, so the square root is only taken when the cap applies.
        if (speed2 > kMaxSpeed * kMaxSpeed) {
            const float speed = std::sqrt(speed2);
            for (int c = 0; c < 3; ++c) ball.velocity[c] = ball.velocity[c] / speed * kMaxSpeed;
        }
        // The ball is kept one cell inside the border, where corner values are forced to 0. A
        // blocked axis loses its velocity so the ball does not keep pressing outward. For n = 32
        // the range is [-0.9375, 0.9375].
        for (int c = 0; c < 3; ++c) {
            if (ball.position[c] < low) {
                ball.position[c] = low;
                ball.velocity[c] = 0.0f;
            }
            if (ball.position[c] > high) {
                ball.position[c] = high;
                ball.velocity[c] = 0.0f;
            }
        }
    }
    return ballCount;
}

// Index 0 maps to -1 and index gridSize maps to 1.
float Metaballs::gridToWorld(int index) const { return static_cast<float>(index) * cellSize - 1.0f; }

int Metaballs::worldToGrid(float p) const {
    // Rounding after adding 0.5 picks the upper neighbouring index. For n = 32 and p = 0.9375: 31
    // + 0.5 = 31.5, which rounds to the even 32 and is then clamped to 31. A NaN fails the
    // comparison and gives 0.
    const float g = std::nearbyint((p + 1.0f) / cellSize + 0.5f);
    // A seed must name a cell: the upper clamp of the balls maps to n on even grids.
    if (!(g >= 0.0f)) return 0;
    if (g > static_cast<float>(gridSize - 1)) return gridSize - 1;
    return static_cast<int>(g);
}

// This sums strength / d^2 over all balls. It is large near the balls and falls off with distance.
float Metaballs::fieldValue(float x, float y, float z) const {
    float sum = 0.0f;
    for (int b = 0; b < ballCount; ++b) {
        const MetaballBlob& ball = balls[b];
        const float dx = x - ball.position[0], dy = y - ball.position[1], dz = z - ball.position[2];
        float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < kMinDistanceSquared) d2 = kMinDistanceSquared;
        sum += ball.strength / d2;
    }
    return sum;
}

// Each corner is computed once per frame and reused by all eight cells that share it. polygonise
// clears cornerDone each frame, because the balls move.
float Metaballs::cornerValue(int i, int j, int k) {
    const int at = cornerIndex(i, j, k);
    if (cornerDone[at]) return cornerCache[at];
    const int n = gridSize;
    float value = 0.0f;
    // Border corners read 0, so no border face is ever crossed.
    if (i > 0 && i < n && j > 0 && j < n && k > 0 && k < n)
        value = fieldValue(gridToWorld(i), gridToWorld(j), gridToWorld(k));
    cornerCache[at] = value;
    cornerDone[at] = 1;
    return value;
}

// The sum is the gradient of the field, negated, so the normal points away from the balls. The
// texture coordinates map the normal's y and z from [-1, 1] into [0, 1].
void Metaballs::shadeVertex(MetaballVertex& vertex) const {
    float normal[3] = {0, 0, 0};
    for (int b = 0; b < ballCount; ++b) {
        const MetaballBlob& ball = balls[b];
        float d[3];
        for (int c = 0; c < 3; ++c) d[c] = vertex.position[c] - ball.position[c];
        const float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (d2 == 0.0f) continue;  // the gradient has no direction at a ball's centre
        const float scale = 2.0f * ball.strength / (d2 * d2);
        for (int c = 0; c < 3; ++c) normal[c] += scale * d[c];
    }
    normalizeIfNonZero(normal);
    for (int c = 0; c < 3; ++c) vertex.normal[c] = normal[c];
    // For example, a normal of (0, 1, 0) gives u = 1 and v = 0.5, and a zero normal gives (0.5,
    // 0.5).
    vertex.u = (normal[1] + 1.0f) * 0.5f;
    vertex.v = 0.5f - normal[2] * 0.5f;
}

// This computes the cube case, makes the triangles the table lists, and marks the cell done. It
// returns the case so that the caller can pick neighbours; 0 means every corner is outside and 255
// every corner is inside.
int Metaballs::polygoniseCell(int i, int j, int k) {
    float v[8];
    int cubeCase = 0;
    for (int c = 0; c < 8; ++c) {
        v[c] = cornerValue(i + static_cast<int>(g_mcCornerOffsets[c][0]), j + static_cast<int>(g_mcCornerOffsets[c][1]),
                           k + static_cast<int>(g_mcCornerOffsets[c][2]));
        // The comparison is strict, so a value equal to the threshold counts as outside.
        if (v[c] > threshold) cubeCase |= 1 << c;
    }
    const float origin[3] = {gridToWorld(i), gridToWorld(j), gridToWorld(k)};
    int edgeVertex[12];
    // Vertices are shared only among the triangles of this cell, not across cells. So every cell
    // emits its own copies of the edge points.
    for (int e = 0; e < 12; ++e) edgeVertex[e] = -1;
    const signed char* row = g_mcTriangleTable[cubeCase];
    for (int t = 0; t < 16 && row[t] != -1; ++t) {
        const int e = row[t];
        if (edgeVertex[e] < 0) {
            const int a = g_mcEdgeCorners[e][0];
            const int b = g_mcEdgeCorners[e][1];
            // A table edge always has one corner above the threshold and one not, so the
            // denominator is never zero. With threshold 1, v[a] = 0.5 and v[b] = 2, mu is 1/3, a
            // third of the way from a to b.
            const float mu = (threshold - v[a]) / (v[b] - v[a]);
            MetaballVertex& vertex = vertices[vertexCount];
            for (int c = 0; c < 3; ++c) {
                const float local = mu * g_mcCornerOffsets[b][c] + (1.0f - mu) * g_mcCornerOffsets[a][c];
                vertex.position[c] = origin[c] + local * cellSize;
            }
            shadeVertex(vertex);
            edgeVertex[e] = vertexCount;
            ++vertexCount;
        }
        indices[indexCount] = static_cast<uint16_t>(edgeVertex[e]);
        ++indexCount;
    }
    // State 1 means done; pushCell skips it, and the seed walk in polygonise stops at it.
    cellState[cellIndex(i, j, k)] = 1;
    // Flushing comes only after the whole cell has been added, so no cell's triangles are split
    // between batches. This is also why the counters can restart at 0 here.
    if (indexCount >= kMetaballFlushAt) {
        drawTriangles(indexCount / 3);
        vertexCount = 0;
        indexCount = 0;
    }
    return cubeCase;
}

// Cells outside the grid are ignored. Cell states are 0 for unvisited, 2 for queued and 1 for
// done, so each cell is queued at most once per frame.
void Metaballs::pushCell(int i, int j, int k) {
    const int n = gridSize;
    if (i < 0 || j < 0 || k < 0 || i >= n || j >= n || k >= n) return;
    uint8_t& state = cellState[cellIndex(i, j, k)];
    if (state != 0) return;
    // The stack doubles in size. If the allocation fails, this cell is dropped but the existing
    // stack stays valid.
    if (stackCount == stackCapacity) {
        int (*grown)[3] = new (std::nothrow) int[2 * static_cast<size_t>(stackCapacity)][3];
        if (!grown) return;  // the surface stays partial this frame
        std::memcpy(grown, stack, sizeof(int[3]) * static_cast<size_t>(stackCount));
        delete[] stack;
        stack = grown;
        stackCapacity *= 2;
    }
    stack[stackCount][0] = i;
    stack[stackCount][1] = j;
    stack[stackCount][2] = k;
    state = 2;
    ++stackCount;
}

// The face bits map in order to +i, -i, +j, -j, +k and -k, matching the mask order in
// buildCubeFaceTable.
void Metaballs::pushNeighbours(int cubeCase, int i, int j, int k) {
    const unsigned char f = g_cubeFaceTable[cubeCase & 0xff];
    if (f & 0x01) pushCell(i + 1, j, k);
    if (f & 0x02) pushCell(i - 1, j, k);
    if (f & 0x04) pushCell(i, j + 1, k);
    if (f & 0x08) pushCell(i, j - 1, k);
    if (f & 0x10) pushCell(i, j, k + 1);
    if (f & 0x20) pushCell(i, j, k - 1);
}

// This rebuilds the whole surface every frame. Each ball seeds a depth-first flood through the
// crossed faces, and any triangles still unflushed are drawn at the end.
void Metaballs::polygonise() {
    if (gridSize <= 0) return;
    const int n = gridSize;
    vertexCount = 0;
    indexCount = 0;
    // The cache and cell states from the previous frame describe old ball positions, so both are
    // cleared before any cell is read.
    std::memset(cornerDone, 0, static_cast<size_t>(n + 1) * (n + 1) * (n + 1));
    std::memset(cellState, 0, static_cast<size_t>(n) * n * n);
    for (int b = 0; b < ballCount; ++b) {
        const MetaballBlob& ball = balls[b];
        const int i = worldToGrid(ball.position[0]);
        const int j = worldToGrid(ball.position[1]);
        int k = worldToGrid(ball.position[2]);
        // Walk down k from an all-inside seed to the first cell the surface
        // crosses; a cell done already ends the ball's turn.
        int cubeCase = -1;
        // If k runs below 0 while every cell is still inside, the ball's turn ends with no
        // surface.
        while (k >= 0 && cellState[cellIndex(i, j, k)] != 1) {
            cubeCase = polygoniseCell(i, j, k);
            if (cubeCase != 255) break;
            cubeCase = -1;
            --k;
        }
        // A seed whose case is 0 still reaches pushNeighbours, but its face bits are 0, so nothing
        // more is drawn from it.
        if (cubeCase < 0) continue;
        pushNeighbours(cubeCase, i, j, k);
        // Popping from the top makes the flood depth-first. It ends when no crossed face leads to
        // an unvisited cell.
        while (stackCount > 0) {
            --stackCount;
            const int ci = stack[stackCount][0], cj = stack[stackCount][1], ck = stack[stackCount][2];
            pushNeighbours(polygoniseCell(ci, cj, ck), ci, cj, ck);
        }
    }
    // Whatever is left since the last flush is drawn here. With nothing left, an empty begin/end
    // pair is issued.
    drawTriangles(indexCount / 3);
}

// The triangles are drawn opaque, textured, depth-tested and unlit in white. The state is then
// changed again before returning.
void Metaballs::drawTriangles(int triangleCount) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    for (int t = 0; t < triangleCount; ++t) {
        // Sending the second and third indices in swapped order reverses the winding the table
        // gives.
        const int order[3] = {indices[3 * t], indices[3 * t + 2], indices[3 * t + 1]};
        for (int corner : order) {
            const MetaballVertex& vertex = vertices[corner];
            const GLfloat uv[2] = {vertex.u, vertex.v};
            glTexCoord2fv(uv);
            glNormal3fv(vertex.normal);
            glVertex3fv(vertex.position);
        }
    }
    glEnd();
    // Afterwards lighting, texturing, blending and depth testing are off, and the depth mask is
    // on. The blend function is left at additive for the next time blending is enabled.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}
