// Cameras: nodes that follow their position track, look at a target, roll about
// the viewing axis, set the projection (horizontal extent 4/3 of the vertical
// one) and the view, and build the six world-space frustum planes for culling.
#pragma once

#include "scene/BoundingVolume.h"
#include "scene/SceneNode.h"

class FloatTrack;

class CameraBase : public SceneNode {
public:
    CameraBase(const char* name, const char* parentName);
    int drawDebug() override;
    ~CameraBase() override;
    // Position (or defaultPosition), roll, fov tracks; localMatrix = parent x T(position).
    void update(float frame, const Matrix34& parentWorld) override;
    virtual void prepare() {}
    // Eye-space frustum, gluPerspective(90, 1) and gluLookAt; viewMatrix untouched.
    virtual void apply();

    void setDefaultPosition(float x, float y, float z) { defaultPosition = Vector3(x, y, z); }
    void setTarget(float x, float y, float z) { target = Vector3(x, y, z); }
    // True when the volume lies outside any frustum plane (stops at the first).
    bool isCulled(const BoundingVolume* volume) const;
    // viewMatrix = rotation(yaw, pitch, roll) x T(-eye).
    void buildViewMatrix(const Vector3& eye, const Vector3& targetPoint);
    // Rows -S, U, -F; nothing calls it.
    void buildLookAtMatrix(const Vector3& eye, const Vector3& targetPoint, const Vector3& up);
    void buildEyeFrustum();

    Vector3 defaultPosition;
    Vector3 target;
    float zNear = 1.0f;
    float zFar = 1000.0f;
    Plane* frustum[6];  // owned; left, right, top, bottom, near, far
    Matrix34 viewMatrix;
    FloatTrack* rollTrack = nullptr;  // owned
    float roll = 0.0f;                // radians
    FloatTrack* fovTrack = nullptr;   // owned; attached by scene parts
    float fov = 45.0f;                // degrees; vertical field of view is 0.75 x fov
};

class SceneCamera : public CameraBase {
public:
    SceneCamera(const char* name, const char* targetName, const char* parentName);
    int drawDebug() override;
    ~SceneCamera() override;
    // Target from targetNode, pivot shift, world frustum, glFrustum, view matrix.
    // Leaves GL_MODELVIEW current holding the view.
    void apply() override;
    void buildWorldFrustum();

    SceneNode* targetNode = nullptr;  // resolved by name at the end of the load
    char* targetName;  // owned C string
};

// (x, y, z) becomes (-x, z, y), in place: scene-file axes to the scene's axes.
void toGlAxes(Vector3* v);
