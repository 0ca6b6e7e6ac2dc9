// Scene nodes: track evaluation, matrix composition down the tree and world boxes
// merged bottom-up.
#include "scene/SceneNode.h"

#include <cstdlib>
#include <cstring>

#include "scene/RotationTrack.h"
#include "scene/Track.h"
#include "scene/TriangleGroup.h"

namespace {

// Returns a malloc'd copy that the destructor frees with std::free; a null source gives an empty
// string, and a failed allocation gives null.
char* copyName(const char* s) {
    if (s == nullptr) {
        s = "";
    }
    size_t n = std::strlen(s);
    char* r = static_cast<char*>(std::malloc(n + 1));
    if (r != nullptr) {
        std::memcpy(r, s, n + 1);
    }
    return r;
}

}  // namespace

// worldBox is allocated here and deleted by the destructor; glMatrix is derived from the identity
// world matrix, so a node drawn before its first update sits at the origin.
SceneNode::SceneNode(const char* name_, const char* parentName_)
    : worldBox(new OrientedBox), name(copyName(name_)), parentName(copyName(parentName_)) {
    matIdentity(&localMatrix);
    matIdentity(&worldMatrix);
    matIdentity(&pivot);
    matToGL(&worldMatrix, glMatrix);
    scale = Vector3(1.0f, 1.0f, 1.0f);
    quatIdentity(&rotation);
}

// Deleting a node deletes its whole subtree, so each node pointer may sit in one children list
// only.
SceneNode::~SceneNode() {
    std::free(name);
    std::free(parentName);
    delete fileBox;
    delete sphere;
    delete positionTrack;
    delete scaleTrack;
    delete rotationTrack;
    for (SceneNode* child : children) {
        delete child;
    }
    delete worldBox;
    delete[] bakedMatrices;
}

// Order matters: this node's matrices and box come first, then the children, then their boxes are
// merged in, which needs each child's worldBoxValid from this same pass.
void SceneNode::update(float frame, const Matrix34& parent) {
    if (keyed) {
        // A keyed node without one of its tracks uses the neutral value for it.
        if (positionTrack != nullptr) {
            positionTrack->evaluate(&position, frame);
        } else {
            position = Vector3(0.0f, 0.0f, 0.0f);
        }
        if (rotationTrack != nullptr) {
            rotationTrack->evaluate(&rotation, frame);
        } else {
            quatIdentity(&rotation);
        }
        if (scaleTrack != nullptr) {
            scaleTrack->evaluate(&scale, frame);
        } else {
            scale = Vector3(1.0f, 1.0f, 1.0f);
        }
        Matrix34 r;
        Matrix34 s;
        Matrix34 rs;
        // r becomes the rotation with position in its translation part; r x s applies the scale
        // first, and parent x rs gives localMatrix.
        quatToMatrix34(&rotation, &r);
        matSetTranslation(&position, &r);
        matScaling(&scale, &s);
        matMultiply(&r, &s, &rs);
        matMultiply(&parent, &rs, &localMatrix);
    } else {
        // Baked matrices are not played: the node stays where its parent puts it.
        localMatrix = parent;
    }
    // pivot is applied after localMatrix and is not passed down, because children receive
    // localMatrix.
    matMultiply(&localMatrix, &pivot, &worldMatrix);
    // Elements 3, 7 and 11 are the translation column, so position now holds the world position; a
    // keyed node gets its track value back on the next update.
    position = Vector3(worldMatrix.m[3], worldMatrix.m[7], worldMatrix.m[11]);
    matToGL(&worldMatrix, glMatrix);

    if (fileBox != nullptr) {
        fileBox->transform(worldMatrix, &box);
        box.copyTo(worldBox);
        worldBoxValid = true;
    } else {
        worldBoxValid = false;
    }
    for (SceneNode* child : children) {
        child->update(frame, localMatrix);
    }
    for (SceneNode* child : children) {
        if (!child->worldBoxValid) {
            continue;
        }
        // Example: a node without a file box and with children A (box) and B (none) ends with a
        // copy of A's box, and B is skipped.
        if (worldBoxValid) {
            worldBox->merge(child->worldBox);
        } else {
            child->worldBox->copyTo(worldBox);
            worldBoxValid = true;
        }
    }
}

// Leaves worldMatrix, glMatrix and the boxes as they were.
void SceneNode::placeByPosition(const Matrix34& parent) {
    matTranslate(&position, &parent, &localMatrix);
    position = Vector3(localMatrix.m[3], localMatrix.m[7], localMatrix.m[11]);
}

void SceneNode::updateChildren(float frame) {
    for (SceneNode* child : children) {
        child->update(frame, localMatrix);
    }
}

void SceneNode::notify(int value) {
    for (SceneNode* child : children) {
        child->notify(value);
    }
}

int SceneNode::drawDebug() {
    if (worldBoxValid) {
        worldBox->drawDebug();
    }
    for (SceneNode* child : children) {
        child->drawDebug();
    }
    return 1;
}

MeshNode::MeshNode(const char* name_, const char* parentName_) : SceneNode(name_, parentName_) { type = kNodeMesh; }

MeshNode::~MeshNode() {
    for (TriangleListBase* group : groups) {
        delete group;
    }
}

// Unlike the base class, never draws this node's own world box.
int MeshNode::drawDebug() {
    for (SceneNode* child : children) {
        child->drawDebug();
    }
    return 1;
}

void MeshNode::notify(int value) { SceneNode::notify(value); }
