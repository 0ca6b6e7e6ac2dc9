// Scene lights: omni lights and spot lights aimed at a target node, placed by
// their position track, optionally coloured by a colour track, and the per-scene
// list that hands the first eight to fixed-function lighting every frame.
#pragma once

#include <vector>

#include "core/GlApi.h"
#include "core/ManagerBase.h"
#include "scene/SceneNode.h"

class VectorTrack;

enum LightKind {
    kLightOmni = 100,
    kLightTarget = 102,
};

class LightNode : public SceneNode {
public:
    LightNode(const char* name, const char* parentName);
    int drawDebug() override;
    ~LightNode() override;
    // Colour track, position track, localMatrix = parent x T(position); rotation,
    // scale and pivot are not used, worldMatrix is not computed.
    void update(float frame, const Matrix34& parent) override;

    VectorTrack* colourTrack = nullptr;  // owned
    Vector3 colour;                      // RGB 0..1
    int kind = kLightOmni;
    float rangeStart = 0.1f;
    float rangeEnd = 10000.0f;
    unsigned char hasRange = 0;
};

class TargetLightNode : public LightNode {
public:
    TargetLightNode(const char* name, const char* parentName);
    int drawDebug() override;
    ~TargetLightNode() override;

    void setTargetName(const char* name);
    // Unit vector from the target's position to the light's position.
    Vector3 direction() const;

    SceneNode* target = nullptr;  // resolved at the end of the load; not owned
    char* targetName = nullptr;   // owned C string
    float cutOff = 0.0f;          // degrees, as GL_SPOT_CUTOFF takes it
    float secondSpotValue = 0.0f;
};

class LightList : public ManagerBase {
public:
    LightList() = default;
    ~LightList() override = default;  // the lights belong to the scene tree
    int init() override { return 1; }
    int refresh() override { return 1; }

    int add(LightNode* light);
    // Light model, GL_LIGHTING, the first maxLights lights with their fixed
    // attenuation constants; positions pass through the current modelview.
    int setup();
    static GLenum lightId(int index);  // GL_LIGHT1..7 for 1..7, else GL_LIGHT0
    void setLighting(unsigned char on);
    unsigned char lighting() const { return lightingFlag; }

    std::vector<LightNode*> lights;
    int maxLights = 8;
    unsigned char lightingFlag = 0;
};

// A fixed one-light set-up that nothing calls; returns 1.
int setupDefaultLight();
