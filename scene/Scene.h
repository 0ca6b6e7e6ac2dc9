// One loaded scene file: the node tree under "KV_ROOT", its cameras, lights,
// materials and particle systems, and the per-frame pipeline. The owner loads
// once, then calls update (scene frames, 30 per second) followed by exactly one
// draw every frame: the update fills the render queues and the draw empties them.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "scene/Light.h"
#include "scene/MaterialLibrary.h"
#include "scene/SceneNode.h"

class Stream;
class SceneCamera;
class ParticleRoot;
class TriangleListBase;
class FloatTrack;

class Scene {
public:
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    // Deletes the tree, then the materials; the lists only pointed into them.
    virtual ~Scene();

    // Reads a whole ksf file through stream (handle passed through on every
    // call); 1 when the file was read whole and every target resolved, else 0.
    // A damaged or truncated file fails with 0 and keeps what was built so far.
    virtual int load(Stream* stream, void* handle);
    // One frame at the given scene time in frames; returns 1. Without any camera
    // only the tree, the materials and the lights are updated.
    virtual int update(float frame);
    // Opaque groups, particle systems, transparent groups; empties the queues.
    virtual void draw();

    SceneNode* findNode(const char* name) const;
    // After the load: every group with a display list frees its client copy of
    // the geometry, which the list holds (TriangleGroup::dropClientCopies).
    void dropClientGeometry();
    void buildRenderQueue();
    void drawParticleSystems();
    void drawQueue();

    bool showBounds = false;
    SceneCamera* activeCamera = nullptr;  // chosen by the last update
    int cameraIndex = 0;                  // taken modulo the camera count
    std::vector<SceneCamera*> cameras;    // file order, not owned
    uint32_t headerWord = 0;
    uint32_t frameRate = 30;              // frames per second of the file's keys
    LightList lights;
    MaterialLibrary materials;
    std::vector<TriangleListBase*> transparentQueue;
    std::vector<TriangleListBase*> opaqueQueue;
    SceneNode* root = nullptr;            // owned; "KV_ROOT"
    std::vector<ParticleRoot*> particleSystems;  // file order, not owned
    std::deque<SceneNode*> traversal;     // working storage of buildRenderQueue
    bool skipParticles = false;
    bool skipTransparent = false;

    // Chunk readers of the ksf format (scene/SceneFile.cpp): each is called with
    // the stream just after the chunk's length field and returns 1, or 0 when the
    // chunk is damaged.
    int readMeshChunk(Stream* stream, void* handle, int chunkId);
    int readMaterialChunk(Stream* stream, void* handle, int chunkId);
    int readCameraChunk(Stream* stream, void* handle, int chunkId);
    int readLightChunk(Stream* stream, void* handle, int chunkId);
    int readDummyChunk(Stream* stream, void* handle, int chunkId);
    int readAxisChunk(Stream* stream, void* handle, int chunkId);
    int readParticleChunk(Stream* stream, void* handle, int chunkId);
    int readKeyframeBlock(Stream* stream, void* handle, SceneNode* node);
    int readPositionTrack(Stream* stream, void* handle, SceneNode* node);
    int readRotationTrack(Stream* stream, void* handle, SceneNode* node);
    int readScaleTrack(Stream* stream, void* handle, SceneNode* node);
    int readFloatTrack(Stream* stream, void* handle, FloatTrack* track);

    struct Reader;  // bounded cursor of the load in progress (scene/SceneFile.cpp)

private:
    int readAnimation(SceneNode* node);
    int readHead(SceneNode** node, int kind);
    int attachById(SceneNode* node);
    void clearForLoad();
    Reader* reader_ = nullptr;
};

// Depth-first pre-order from `from` (itself first); exact, case-sensitive names.
SceneNode* findNodeByName(SceneNode* from, const char* name);
SceneNode* findNodeById(SceneNode* from, int id);
// Reads a baked-matrix block into node->bakedMatrices; 1, or 0 when damaged.
int readBakedMatrices(Stream* stream, void* handle, SceneNode* node);

// Loads the data archive's member into scene through a MemoryStream on its
// block, then frees the block; true when the archive delivered the member
// (whatever Scene::load then reported). Otherwise (no archive, a missing or
// damaged member) Scene::load is not called and the scene stays as it was.
bool loadSceneMember(Scene* scene, const char* member);
