// The node of a scene tree: file identity, keyframe tracks, local and world
// matrices, bounding boxes and owned children. MeshNode adds triangle groups.
#pragma once

#include <vector>

#include "math/Matrix34.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "scene/BoundingVolume.h"

class VectorTrack;
class RotationTrack;
class TriangleListBase;

// NodeType codes; only 1 changes what the render queue does.
enum NodeType {
    kNodePlain = 0,
    kNodeMesh = 1,
    kNodeCamera = 2,
    kNodeTargetLight = 5,
    kNodeLight = 6,
};

// Anything the scene's debug view can draw.
class DebugDrawable {
public:
    virtual int drawDebug() = 0;

protected:
    ~DebugDrawable() = default;
};

class SceneNode : public DebugDrawable {
public:
    // Copies both names (C strings, freed by the destructor); null is taken as "".
    SceneNode(const char* name, const char* parentName);
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    // Draws the world box, then each child's debug view; returns 1.
    int drawDebug() override;
    virtual ~SceneNode();
    // Evaluates the tracks at frame (scene frames), composes the matrices under
    // parent (the parent's localMatrix), updates the children and the world box.
    virtual void update(float frame, const Matrix34& parent);
    // Passes value to every child.
    virtual void notify(int value);

    void addChild(SceneNode* child) { children.push_back(child); }

    float glMatrix[16];     // worldMatrix column-major, bottom row (0, 0, 0, 1)
    OrientedBox box;        // fileBox carried by worldMatrix at the last update
    OrientedBox* fileBox = nullptr;   // mesh nodes only
    int id = 0;
    int parentId = 0;
    OrientedBox* worldBox;  // the node and its whole subtree, world axes
    BoundingSphere* sphere = nullptr; // mesh nodes only; not read
    bool keyed = true;      // false: the file gave baked matrices instead of keys
    Matrix34 localMatrix;   // parent x T(position) x R(rotation) x S(scale)
    Matrix34 worldMatrix;   // localMatrix x pivot
    char* name;
    char* parentName;
    Vector3 position;       // the track's value, then the world position
    Vector3 scale;
    Quaternion rotation;
    Matrix34 pivot;
    VectorTrack* positionTrack = nullptr;
    VectorTrack* scaleTrack = nullptr;
    RotationTrack* rotationTrack = nullptr;
    std::vector<SceneNode*> children;
    Matrix34* bakedMatrices = nullptr;  // new[]; not used by the update
    int bakedMatrixCount = 0;
    int type = kNodePlain;
    bool hidden = false;
    // False while worldBox holds no box: a node without a file box starts each
    // update empty and takes its children's boxes.
    bool worldBoxValid = false;

protected:
    // Steps shared by the classes that place themselves by their position track
    // only: localMatrix = parent x T(position), position = its translation.
    void placeByPosition(const Matrix34& parent);
    void updateChildren(float frame);
};

class MeshNode : public SceneNode {
public:
    MeshNode(const char* name, const char* parentName);
    // Only the children's debug views; returns 1.
    int drawDebug() override;
    ~MeshNode() override;
    void notify(int value) override;

    std::vector<TriangleListBase*> groups;  // owned, file order
};
