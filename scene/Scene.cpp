// The per-frame pipeline of a scene: tree update, camera, materials, the
// breadth-first render queue with frustum culling, lights; then the draw passes.
#include "scene/Scene.h"

#include <cstdlib>
#include <cstring>

#include "core/WorkSubmission.h"
#include "resources/DataArchive.h"
#include "resources/Stream.h"
#include "scene/Camera.h"
#include "scene/ParticleSystem.h"
#include "scene/TriangleGroup.h"

Scene::~Scene() {
    delete root;
    root = nullptr;
}

SceneNode* findNodeByName(SceneNode* from, const char* name) {
    if (from == nullptr || name == nullptr) {
        return nullptr;
    }
    if (from->name != nullptr && std::strcmp(from->name, name) == 0) {
        return from;
    }
    for (SceneNode* child : from->children) {
        if (SceneNode* found = findNodeByName(child, name)) {
            return found;
        }
    }
    return nullptr;
}

SceneNode* findNodeById(SceneNode* from, int id) {
    if (from == nullptr) {
        return nullptr;
    }
    if (from->id == id) {
        return from;
    }
    for (SceneNode* child : from->children) {
        if (SceneNode* found = findNodeById(child, id)) {
            return found;
        }
    }
    return nullptr;
}

SceneNode* Scene::findNode(const char* name) const { return findNodeByName(root, name); }

bool loadSceneMember(Scene* scene, const char* member) {
    char* buffer = nullptr;
    int size = 0;
    if (g_dataArchive.readFile(member, &buffer, &size) != 1 || buffer == nullptr) {
        std::free(buffer);
        return false;
    }
    // The stream is bounded by the block, so a damaged file cannot read past it.
    MemoryStream stream(buffer, size);
    scene->load(&stream, buffer);
    std::free(buffer);
    return true;
}

namespace {

void dropClientGeometryBelow(SceneNode* node) {
    if (node == nullptr) {
        return;
    }
    if (node->type == kNodeMesh) {
        for (TriangleListBase* group : static_cast<MeshNode*>(node)->groups) {
            if (TriangleGroup* triangles = dynamic_cast<TriangleGroup*>(group)) {
                triangles->dropClientCopies();
            }
        }
    }
    for (SceneNode* child : node->children) {
        dropClientGeometryBelow(child);
    }
}

}  // namespace

void Scene::dropClientGeometry() { dropClientGeometryBelow(root); }

int Scene::update(float frame) {
    if (root != nullptr) {
        root->update(frame, g_matIdentity);
    }
    activeCamera = nullptr;
    if (!cameras.empty()) {
        const int n = static_cast<int>(cameras.size());
        int index = cameraIndex % n;
        if (index < 0) {
            index += n;  // a negative index counts back from the last camera
        }
        activeCamera = cameras[static_cast<size_t>(index)];
        activeCamera->prepare();
        activeCamera->apply();
    }
    materials.update(frame / static_cast<float>(frameRate != 0 ? frameRate : 30u));
    buildRenderQueue();
    lights.setup();
    return 1;
}

void Scene::buildRenderQueue() {
    // Each update queues afresh: effects that update a scene only for its camera
    // and never draw it would otherwise grow the queues every frame.
    opaqueQueue.clear();
    transparentQueue.clear();
    if (root == nullptr) {
        return;
    }
    traversal.push_back(root);
    while (!traversal.empty()) {
        SceneNode* node = traversal.front();
        traversal.pop_front();
        if (node->hidden) {
            continue;
        }
        if (node->type == kNodeMesh) {
            // Without a camera nothing is culled.
            if (activeCamera != nullptr && node->worldBoxValid && activeCamera->isCulled(node->worldBox)) {
                continue;
            }
            for (TriangleListBase* group : static_cast<MeshNode*>(node)->groups) {
                if (group->transparent == 1) {
                    transparentQueue.push_back(group);
                } else {
                    opaqueQueue.push_back(group);
                }
            }
        }
        for (SceneNode* child : node->children) {
            traversal.push_back(child);
        }
    }
}

void Scene::draw() {
    // The opaque pass, where the transforms and binning are, goes to the
    // renderer in pieces, so that rasterizing one piece overlaps preparing the
    // next. The particles are left whole: they are almost all fill, and a
    // piece that only fills a few tiles leaves the other renderer threads idle.
    for (TriangleListBase* group : opaqueQueue) {
        group->draw();
        submission::addTriangles(group->triangleCount());
    }
    submission::flushPiece();
    if (!skipParticles) {
        for (ParticleRoot* system : particleSystems) {
            system->draw();
        }
    }
    if (!skipTransparent) {
        for (TriangleListBase* group : transparentQueue) {
            group->draw();
        }
    }
    if (showBounds && root != nullptr) {
        root->drawDebug();
    }
    opaqueQueue.clear();
    transparentQueue.clear();
}

void Scene::drawParticleSystems() {
    for (ParticleRoot* system : particleSystems) {
        system->draw();
    }
}

void Scene::drawQueue() {
    for (TriangleListBase* group : transparentQueue) {
        group->draw();
    }
    transparentQueue.clear();
}
