// Triangle groups: the geometry of a mesh node per material, compiled into an
// OpenGL display list at load time and replayed with the mesh's matrix and the
// material's state. TransparentTriangleGroup draws blended without depth writes.
#pragma once

#include "math/Vector3.h"

class Material;
class MeshNode;

// 21 values per triangle in groups of 3, 3, 9, 3, 3; never filled or read.
class FaceRecord {
public:
    virtual ~FaceRecord() = default;
    float a[3];
    float b[3];
    float c[9];
    float d[3];
    float e[3];
};

class TriangleListBase {
public:
    TriangleListBase() = default;
    TriangleListBase(const TriangleListBase&) = delete;
    TriangleListBase& operator=(const TriangleListBase&) = delete;
    // Deletes the display list when there is one.
    virtual ~TriangleListBase();
    virtual int triangleCount() = 0;
    virtual void draw() = 0;
    virtual void setTexCoord(int vertex, Vector3 t) = 0;
    virtual void setPosition(int vertex, Vector3 p) = 0;
    virtual void setFace(int triangle, const FaceRecord& record) = 0;
    virtual void setNormal(int vertex, Vector3 n) = 0;
    virtual int clearSpare() = 0;
    virtual void compile() = 0;

    Material* material = nullptr;  // owned by the scene's material library
    int materialIndex = 0;
    bool hasTexCoords = false;
    MeshNode* node = nullptr;      // whose glMatrix places the group
    int transparent = 0;           // 1: drawn in the transparent pass
    float spare[3] = {0.0f, 0.0f, 0.0f};
    int displayList = -1;          // -1 while there is none
};

class TriangleGroup : public TriangleListBase {
public:
    explicit TriangleGroup(int triangleCount);
    ~TriangleGroup() override;

    int triangleCount() override { return triangleCount_; }
    // Mesh matrix, material pass 0, culling from the two-sided word, the list,
    // then the material's finish.
    void draw() override;
    // Setters store without an index check; the caller keeps vertex < 3n.
    void setTexCoord(int vertex, Vector3 t) override { texCoords[vertex] = t; }
    void setPosition(int vertex, Vector3 p) override { positions[vertex] = p; }
    void setFace(int triangle, const FaceRecord& record) override;
    void setNormal(int vertex, Vector3 n) override { normals[vertex] = n; }
    int clearSpare() override;
    // Builds the display list; a second call replaces the first list. After
    // dropClientCopies there is nothing to build from and the list stays.
    // Also keeps the box of the positions, for the draw's clip test.
    void compile() override;
    // Frees positions, normals and texture coordinates once the display list
    // holds them (a group without a list keeps them for its immediate draw).
    // The setters must not be called after.
    void dropClientCopies();

    Vector3* texCoords;  // 3n, (u, v, 0); null after dropClientCopies
    Vector3* positions;  // 3n, mesh space; null after dropClientCopies
    FaceRecord* faces;   // n, null until the first setFace
    Vector3* normals;    // 3n, unit; null after dropClientCopies
    int vertexCount;     // 3n
    int triangleCount_;  // n

    bool hasBox = false;   // box and last values known (compiled, vertices)
    Vector3 boxLow;        // of the positions, mesh space
    Vector3 boxHigh;

protected:
    void emitImmediate(bool multiTexCoord) const;
    // Replays the display list, or leaves it out when the group's box lies
    // wholly outside the clip volume under the current matrices: every triangle
    // would be clipped away, so the picture is the same. The current normal and
    // texture coordinate are then left as the list leaves them.
    void callList() const;

    Vector3 lastNormal;    // of the last vertex, as the list leaves it current
    Vector3 lastTexCoord;
};

// Projection x modelview in double, with the same product of magnitudes,
// which bounds the rounding of any float evaluation of the clip coordinates.
struct ClipTransform {
    double m[16];          // column-major, as OpenGL gives matrices
    double magnitude[16];  // |projection| x |modelview|
};
ClipTransform makeClipTransform(const float projection[16], const float modelview[16]);

// True when every corner of the box [low, high] lies beyond one and the same
// clip plane (x, y or z beyond +w or -w) by more than any rounding could
// account for: every triangle inside the box is then clipped away whole. A
// box touching the clip volume, or with a non-finite coordinate, is never
// outside.
bool boxOutsideClipVolume(const ClipTransform& t, const Vector3& low, const Vector3& high);

// Shares TriangleGroup's arrays, setters and compile; blended draw of its own.
class TransparentTriangleGroup : public TriangleGroup {
public:
    explicit TransparentTriangleGroup(int triangleCount);
    ~TransparentTriangleGroup() override = default;

    // Additive (source alpha, one) unless the material asks for two-sided alpha
    // blending: then back faces first, then front faces, (source alpha, 1 - alpha).
    void draw() override;
    int clearSpare() override;

    float transparentSpare[3] = {0.0f, 0.0f, 0.0f};
};
