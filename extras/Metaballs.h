// Twenty balls wandering inside [-1, 1]^3, each adding an inverse-square field;
// every frame the surface where the summed field equals the threshold is found
// by marching cubes, following the surface from the balls' cells outward, and
// drawn in batches with the owner's projection, modelview and texture.
#pragma once

#include <cstdint>

class MetaballBlob {
public:
    virtual ~MetaballBlob() = default;
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};  // world units per time unit
    float target[3] = {0, 0, 0};    // the point the ball wanders toward
    float timer = 0;                // time left until a new target
    float strength = 1.0f;
};

class MetaballVertex {
public:
    virtual ~MetaballVertex() = default;
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};  // unit, out of the surface
    float u = 0;
    float v = 0;
};

constexpr int kMetaballBatchSize = 3000;   // vertices and indices per batch
constexpr int kMetaballFlushAt = 2970;     // a batch is drawn at this many indices

// Cube corner offsets (x, y, z) in cells, the corners of each edge, and the
// triangles of each of the 256 corner cases as edge triples ended by -1.
extern const float g_mcCornerOffsets[8][3];
extern const signed char g_mcEdgeCorners[12][2];
extern const signed char g_mcTriangleTable[256][16];
// Per case, one bit per cube face the surface crosses (0x01 +x, 0x02 -x,
// 0x04 +y, 0x08 -y, 0x10 +z, 0x20 -z); zero until buildCubeFaceTable runs.
extern unsigned char g_cubeFaceTable[256];

void buildCubeFaceTable();

// In place: v divided by its length, unless the length is 0.
void normalizeIfNonZero(float v[3]);

// Point at s in [0, 1] of the cubic Bezier curve from `from` to `to` that
// leaves along dirFrom and arrives along dirTo (unit directions); the inner
// control points lie a third of the chord along them. meanDir gets the mean
// of the two directions.
void cubicSegment(const float from[3], const float to[3], const float dirFrom[3], const float dirTo[3], float s,
                  float point[3], float meanDir[3]);

// Column-major 4 x 4 matrix (plane . light) I - light (x) plane: flattens
// geometry onto the plane a x + b y + c z + d = 0 as seen from the light.
void planarShadowMatrix(float matrix[16], const double plane[4], const float light[4]);

class Metaballs {
public:
    // Seeds the balls from crt::srand(500).
    Metaballs();
    Metaballs(const Metaballs&) = delete;
    Metaballs& operator=(const Metaballs&) = delete;
    virtual ~Metaballs();

    // Once, before anything else: n cells along each axis.
    void initGrid(int n);
    // Moves the balls by one time step; returns ballCount.
    int update(float dt);
    // Builds this frame's surface and draws it.
    void polygonise();

    int polygoniseCell(int i, int j, int k);  // returns the corner case
    float cornerValue(int i, int j, int k);
    float fieldValue(float x, float y, float z) const;
    void shadeVertex(MetaballVertex& vertex) const;
    void pushNeighbours(int cubeCase, int i, int j, int k);
    void pushCell(int i, int j, int k);
    void drawTriangles(int triangleCount);
    float gridToWorld(int index) const;
    // The cell index just above p, limited to the grid's cells 0 .. n - 1.
    int worldToGrid(float p) const;

    float threshold = 100.0f;
    int ballCount = 20;
    MetaballBlob* balls = nullptr;
    int stackCount = 0;
    int stackCapacity = 32;
    int (*stack)[3] = nullptr;      // queued cells, last in first out
    int gridSize = 0;               // n
    float cellSize = 0;             // 2 / n
    float* cornerCache = nullptr;   // (n + 1)^3
    uint8_t* cornerDone = nullptr;  // (n + 1)^3
    uint8_t* cellState = nullptr;   // n^3: 0 untouched, 2 queued, 1 done
    int vertexCount = 0;
    int indexCount = 0;
    MetaballVertex* vertices = nullptr;  // kMetaballBatchSize
    uint16_t* indices = nullptr;         // kMetaballBatchSize

private:
    int cellIndex(int i, int j, int k) const { return (k * gridSize + j) * gridSize + i; }
    int cornerIndex(int i, int j, int k) const { return (k * (gridSize + 1) + j) * (gridSize + 1) + i; }
};
