// Node matrices, camera projection and view, frustum culling, the draw order of
// the passes, and the light set-up, on scenes built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/GlApi.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Material.h"
#include "scene/ParticleSystem.h"
#include "scene/RotationTrack.h"
#include "scene/Scene.h"
#include "scene/Track.h"
#include "scene/TriangleGroup.h"
#include "tests/support/GlTest.h"

namespace {

// Draw log shared by the recording classes. ScenePipeline's SetUp clears it before each test.
std::vector<std::string> g_log;

// A group that records its draw instead of drawing.
class RecordingGroup : public TriangleListBase {
public:
    // transparent is a base-class member, so it is set in the body. Its value puts the group in
    // the opaque or the transparent pass.
    RecordingGroup(std::string tag_, int transparent_) : tag(std::move(tag_)) { transparent = transparent_; }
    int triangleCount() override { return 0; }
    // Only draw leaves a trace. The other overrides do nothing, so no vertex data is needed.
    void draw() override { g_log.push_back(tag); }
    void setTexCoord(int, Vector3) override {}
    void setPosition(int, Vector3) override {}
    void setFace(int, const FaceRecord&) override {}
    void setNormal(int, Vector3) override {}
    int clearSpare() override { return 0; }
    void compile() override {}
    std::string tag;
};

class RecordingParticles : public ParticleRoot {
public:
    RecordingParticles(const char* name) : ParticleRoot(name, "") {}
    // Logs "p:" plus the name, so the draw order shows where particle systems fall between the
    // passes.
    int drawDebug() override {
        g_log.push_back(std::string("p:") + name);
        return 1;
    }
};

// One key at frame 0, with prepare called after the keys are added as every track here does.
// WorldBoxBoundsTheSubtree reads the same value at frame 1.
VectorTrack* constantTrack(float x, float y, float z) {
    VectorTrack* t = new VectorTrack;
    t->addKey(new VectorKey(0, x, y, z, 0, 0, 0, 0, 0));
    t->prepare();
    return t;
}

// A mesh at a fixed place with a unit box around its origin.
MeshNode* mesh(const char* name, Vector3 at) {
    // The file box spans ±1 about the node's origin; culling and the world boxes start from it.
    MeshNode* m = new MeshNode(name, "");
    m->positionTrack = constantTrack(at.x, at.y, at.z);
    m->fileBox = new OrientedBox;
    m->fileBox->centre = Vector3(0, 0, 0);
    m->fileBox->axes[0] = Vector3(1, 0, 0);
    m->fileBox->axes[1] = Vector3(0, 1, 0);
    m->fileBox->axes[2] = Vector3(0, 0, 1);
    m->fileBox->halfExtents = Vector3(1, 1, 1);
    return m;
}

void addGroups(MeshNode* m, const std::string& tag) {
    // The ".o" group is opaque and the ".t" group transparent, so the log shows which pass drew
    // each one.
    m->groups.push_back(new RecordingGroup(tag + ".o", 0));
    m->groups.push_back(new RecordingGroup(tag + ".t", 1));
}

SceneNode* makeRoot() {
    SceneNode* root = new SceneNode("KV_ROOT", "KV_ROOT");
    // Id -1, matching the root that a file load builds.
    root->id = -1;
    return root;
}

// A camera at (0, 0, 10) looking at a target node at the origin.
SceneCamera* addCamera(Scene& scene, const char* name, Vector3 eye = Vector3(0, 0, 10)) {
    // All cameras share one node named "target" under the root, made on the first call. The roll
    // track starts with no keys. zNear 1 and zFar 100 appear in the projection checks.
    SceneCamera* cam = new SceneCamera(name, "target", "KV_ROOT");
    cam->setDefaultPosition(eye.x, eye.y, eye.z);
    cam->rollTrack = new FloatTrack;
    cam->zNear = 1;
    cam->zFar = 100;
    SceneNode* target = findNodeByName(scene.root, "target");
    if (target == nullptr) {
        target = new SceneNode("target", "KV_ROOT");
        scene.root->addChild(target);
    }
    cam->targetNode = target;
    scene.root->addChild(cam);
    scene.cameras.push_back(cam);
    return cam;
}

class ScenePipeline : public ::testing::Test {
protected:
    void SetUp() override {
        ZZ_REQUIRE_GL();
        // Each test starts with an empty log and a fresh root.
        g_log.clear();
        scene.root = makeRoot();
    }
    Scene scene;
};

void expectNear(const float* a, const float* b, int n, float tol, const char* what) {
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(a[i], b[i], tol) << what << " element " << i;
    }
}

}  // namespace

TEST(SceneNodeUpdate, ComposesLocalAndWorldMatrices) {
    // Worked case: scale 2 and position (1, 2, 3) make the local matrix. The pivot's z of 5 is
    // scaled by 2 and added, so the world z is 3 + 2 × 5 = 13.
    SceneNode node("n", "");
    node.positionTrack = constantTrack(1, 2, 3);
    node.scaleTrack = constantTrack(2, 2, 2);
    node.rotationTrack = new RotationTrack(0);
    // pivot.m[11] is the pivot's z translation.
    node.pivot.m[11] = 5;
    SceneNode* child = new SceneNode("c", "n");
    node.addChild(child);
    node.update(0, g_matIdentity);
    const float local[12] = {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3};
    expectNear(node.localMatrix.m, local, 12, 1e-6f, "local");
    EXPECT_FLOAT_EQ(node.worldMatrix.m[3], 1);
    EXPECT_FLOAT_EQ(node.worldMatrix.m[7], 2);
    EXPECT_FLOAT_EQ(node.worldMatrix.m[11], 13);
    EXPECT_FLOAT_EQ(node.position.z, 13);
    // glMatrix is the column-major copy handed to GL, with the translation in elements 12 to 14.
    EXPECT_FLOAT_EQ(node.glMatrix[12], 1);
    EXPECT_FLOAT_EQ(node.glMatrix[13], 2);
    EXPECT_FLOAT_EQ(node.glMatrix[14], 13);
    EXPECT_FLOAT_EQ(node.glMatrix[15], 1);
    // The child gets the local matrix, not the pivot.
    EXPECT_FLOAT_EQ(child->position.z, 3);
    EXPECT_FLOAT_EQ(child->worldMatrix.m[0], 2);
}

TEST(SceneNodeUpdate, WorldBoxBoundsTheSubtree) {
    // Boxes of ±1 at x = 0 and x = 100 span -1 to 101, which gives a centre of 50 and a half
    // extent of 51.
    MeshNode* parent = mesh("a", Vector3(0, 0, 0));
    parent->addChild(mesh("b", Vector3(100, 0, 0)));
    parent->update(0, g_matIdentity);
    EXPECT_FLOAT_EQ(parent->worldBox->centre.x, 50);
    EXPECT_FLOAT_EQ(parent->worldBox->halfExtents.x, 51);
    EXPECT_FLOAT_EQ(parent->box.centre.x, 0);  // its own box is unchanged
    // A plain node starts empty each frame and takes its children's boxes.
    SceneNode plain("p", "");
    plain.addChild(mesh("c", Vector3(0, 7, 0)));
    plain.update(0, g_matIdentity);
    // A second frame; the box is still exactly the child's, with centre 7 and half extent 1.
    plain.update(1, g_matIdentity);
    ASSERT_TRUE(plain.worldBoxValid);
    EXPECT_FLOAT_EQ(plain.worldBox->centre.y, 7);
    EXPECT_FLOAT_EQ(plain.worldBox->halfExtents.y, 1);
    delete parent;
}

TEST_F(ScenePipeline, CameraIndexIsTakenModuloTheCount) {
    for (int i = 0; i < 5; ++i) {
        addCamera(scene, ("c" + std::to_string(i)).c_str());
    }
    // 7 modulo 5 cameras picks index 2. Further down, -1 picks the last camera, index 4, so a
    // negative index wraps around.
    scene.cameraIndex = 7;
    scene.update(0);
    scene.draw();
    EXPECT_EQ(scene.activeCamera, scene.cameras[2]);
    scene.cameraIndex = -1;
    scene.update(0);
    scene.draw();
    EXPECT_EQ(scene.activeCamera, scene.cameras[4]);
}

TEST_F(ScenePipeline, ProjectionIsFourByThreeAndViewLooksAtTheTarget) {
    SceneCamera* cam = addCamera(scene, "c");
    cam->fov = 60;
    // The matrix mode is left at projection, so the check below shows that update ends in
    // GL_MODELVIEW.
    glMatrixMode(GL_PROJECTION);
    scene.update(0);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    float p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    // Worked case for fov 60: the half angle is 60 × 0.375 = 22.5 degrees, and its tan is about
    // 0.4142. So p[5] ≈ 2.414 and, at 4:3, p[0] ≈ 2.414 × 3/4 ≈ 1.811. p[10] = -101/99 from near 1
    // and far 100.
    const double g = std::tan(60 * 0.375 * M_PI / 180);  // vertical half extent at distance 1
    EXPECT_NEAR(p[5], 1 / g, 1e-4);
    EXPECT_NEAR(p[0], 1 / (g * 4 / 3), 1e-4);
    EXPECT_NEAR(p[10], -(100.0 + 1) / (100 - 1), 1e-4);
    float mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    // An eye at (0, 0, 10) already looks down -z at the origin, so the view only moves the world
    // -10 along z.
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1};
    expectNear(mv, view, 16, 1e-5f, "view");
    scene.draw();

    // Roll a quarter turn: the image's up row becomes (-1, 0, 0).
    cam->rollTrack->addKey(new FloatKey(0, 1.5707964f, 0, 0, 0, 0, 0));
    cam->rollTrack->prepare();
    scene.update(0);
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    // mv is column-major, so mv[1] is row 1, column 0.
    EXPECT_NEAR(mv[1], -1, 1e-5f);  // row 1, column 0
    EXPECT_NEAR(mv[5], 0, 1e-5f);
    scene.draw();
}

TEST_F(ScenePipeline, FrustumPlanesMatchTheProjection) {
    // An eye off the axis, so the side planes are not symmetric about z.
    SceneCamera* cam = addCamera(scene, "c", Vector3(3, 4, 10));
    scene.update(0);
    scene.draw();
    // A point just inside each side of the view volume, by projecting back from
    // normalised device coordinates.
    float mv[16], p[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    double model[16], proj[16];
    for (int i = 0; i < 16; ++i) {
        model[i] = mv[i];
        proj[i] = p[i];
    }
    // A 2 by 2 viewport gives window coordinates from 0 to 2. So 0.02 and 1.98 sit just inside
    // each side, and depths 0.01 and 0.99 just inside the near and far planes.
    GLint viewport[4] = {0, 0, 2, 2};
    for (double sx : {0.02, 1.98}) {
        for (double sy : {0.02, 1.98}) {
            for (double sz : {0.01, 0.99}) {
                double wx, wy, wz;
                gluUnProject(sx, sy, sz, model, proj, viewport, &wx, &wy, &wz);
                Vector3 w(static_cast<float>(wx), static_cast<float>(wy), static_cast<float>(wz));
                for (int i = 0; i < 6; ++i) {
                    // The -1e-3 margin allows for float rounding in the unprojected points.
                    EXPECT_GT(cam->frustum[i]->signedDistance(w), -1e-3f) << "plane " << i << " corner " << sx
                                                                           << "," << sy << "," << sz;
                }
            }
        }
    }
    // Just outside the left side.
    double wx, wy, wz;
    // x = -0.1 is left of the window, and plane 0 is the left plane.
    gluUnProject(-0.1, 1, 0.5, model, proj, viewport, &wx, &wy, &wz);
    EXPECT_LT(cam->frustum[0]->signedDistance(Vector3(wx, wy, wz)), 0.0f);
}

TEST_F(ScenePipeline, RolledAndShiftedCameraFrustumMatchesItsView) {
    // The pivot's translation moves the eye (not the target) after the track;
    // the frustum rolls with the view.
    const struct {
        Vector3 eye, pivot;
        float roll;
    } cases[] = {
        {Vector3(0, 0, 10), Vector3(0, 0, 5), 0.0f},
        {Vector3(0, 0, 10), Vector3(0, 0, 0), 0.6f},
        {Vector3(3, 4, 10), Vector3(2, -1, 3), -0.9f},
        {Vector3(-6, 2, -8), Vector3(1, 1, 1), 2.5f},
    };
    SceneCamera* cam = addCamera(scene, "c");
    for (const auto& c : cases) {
        SCOPED_TRACE("roll " + std::to_string(c.roll) + " pivot " + std::to_string(c.pivot.x) + "," +
                     std::to_string(c.pivot.y) + "," + std::to_string(c.pivot.z));
        cam->setDefaultPosition(c.eye.x, c.eye.y, c.eye.z);
        // The pivot's translation sits in m[3], m[7] and m[11].
        cam->pivot.m[3] = c.pivot.x;
        cam->pivot.m[7] = c.pivot.y;
        cam->pivot.m[11] = c.pivot.z;
        // Each case gets a fresh roll track with a single key.
        delete cam->rollTrack;
        cam->rollTrack = new FloatTrack;
        cam->rollTrack->addKey(new FloatKey(0, c.roll, 0, 0, 0, 0, 0));
        cam->rollTrack->prepare();
        scene.update(0);
        scene.draw();

        // The eye after the pivot shift, used for every check below; the target stays at the
        // origin.
        const Vector3 eye(c.eye.x + c.pivot.x, c.eye.y + c.pivot.y, c.eye.z + c.pivot.z);
        float mv[16], p[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, mv);
        glGetFloatv(GL_PROJECTION_MATRIX, p);
        // The view takes the shifted eye to the origin and the target onto -z.
        for (int r = 0; r < 3; ++r) {
            // Column-major storage: row r of the view applied to the shifted eye must give 0.
            EXPECT_NEAR(mv[r] * eye.x + mv[4 + r] * eye.y + mv[8 + r] * eye.z + mv[12 + r], 0, 1e-3f) << "row " << r;
        }
        const float dist = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
        // The target at the origin lies dist in front of the eye, so it maps to z = -dist.
        EXPECT_NEAR(mv[14], -dist, 1e-3f);
        // Image up after the roll: the unrolled up (world y projected) turned by
        // the roll toward -x of the unrolled camera.
        const Vector3 back(eye.x / dist, eye.y / dist, eye.z / dist);
        // Yaw and pitch of the direction from the target back to the eye. row1 is the unrolled up
        // row turned by the roll.
        const double yaw = -std::atan2(back.x, back.z), pitch = std::asin(back.y);
        const double sy = std::sin(yaw), cy = std::cos(yaw), sp = std::sin(pitch), cp = std::cos(pitch);
        const double sr = std::sin(c.roll), cr = std::cos(c.roll);
        const double row1[3] = {cr * sp * sy - sr * cy, cr * cp, -cr * sp * cy - sr * sy};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(mv[4 * k + 1], row1[k], 1e-4) << "up row " << k;
        // The near plane lies zNear in front of the shifted eye.
        EXPECT_NEAR(cam->frustum[4]->signedDistance(eye), -1.0f, 1e-4f);

        double model[16], proj[16];
        for (int i = 0; i < 16; ++i) {
            model[i] = mv[i];
            proj[i] = p[i];
        }
        GLint viewport[4] = {0, 0, 2, 2};
        auto unproject = [&](double sx, double sy2, double sz) {
            double wx, wy, wz;
            gluUnProject(sx, sy2, sz, model, proj, viewport, &wx, &wy, &wz);
            return Vector3(static_cast<float>(wx), static_cast<float>(wy), static_cast<float>(wz));
        };
        for (double sx : {0.02, 1.98}) {
            for (double sy2 : {0.02, 1.98}) {
                // A depth of 0.5 puts the four points midway between the near and far planes.
                const Vector3 w = unproject(sx, sy2, 0.5);
                for (int i = 0; i < 6; ++i) {
                    EXPECT_GT(cam->frustum[i]->signedDistance(w), -1e-3f) << "plane " << i << " corner " << sx << ","
                                                                           << sy2;
                }
            }
        }
        // Just outside each side: left, right, top, bottom.
        const Vector3 outside[4] = {unproject(-0.05, 1, 0.5), unproject(2.05, 1, 0.5), unproject(1, 2.05, 0.5),
                                    unproject(1, -0.05, 0.5)};
        // Planes 0 to 3 are left, right, top and bottom, in the same order as outside.
        for (int i = 0; i < 4; ++i) EXPECT_LT(cam->frustum[i]->signedDistance(outside[i]), 0.0f) << "plane " << i;
    }
}

TEST_F(ScenePipeline, MaterialsRunInSecondsOfTheFileFrameRate) {
    // Opacity ramps from 0 at track frame 0 to 1 at 300 (10 s at 30 a second):
    // two plain keys make it a straight line.
    auto* m = new Material("ramp");
    auto* ramp = new FloatTrack;
    ramp->addKey(new FloatKey(0, 0.0f, 0, 0, 0, 0, 0));
    ramp->addKey(new FloatKey(300, 1.0f, 0, 0, 0, 0, 0));
    ramp->prepare();
    m->opacityTrack = ramp;
    scene.materials.add(m);
    // Worked case: at 25 frames a second, frame 50 is 2 s, which is track frame 60 of 300 and
    // gives opacity 0.2. At 15 a second, 45 → 3 s → 90 → 0.3. At 30, 30 → 1 s → 0.1. At 60, 210 →
    // 3.5 s → 105 → 0.35.
    const struct {
        uint32_t frameRate;
        float frame, opacity;
    } cases[] = {{25, 50, 0.2f}, {15, 45, 0.3f}, {30, 30, 0.1f}, {60, 210, 0.35f}};
    for (const auto& c : cases) {
        scene.frameRate = c.frameRate;
        scene.update(c.frame);
        scene.draw();
        EXPECT_NEAR(m->opacity, c.opacity, 1e-5f) << "frame " << c.frame << " at " << c.frameRate << " a second";
    }
}

TEST_F(ScenePipeline, DrawOrderAndCulling) {
    addCamera(scene, "c");
    // Depth 1: a visible mesh, a mesh behind the camera, a plain node behind it,
    // a hidden mesh. Depth 2: a mesh under each of them.
    MeshNode* front = mesh("front", Vector3(0, 0, 0));
    // z = 30 lies behind the camera at z = 10, which looks down -z.
    MeshNode* behind = mesh("behind", Vector3(0, 0, 30));
    SceneNode* plain = new SceneNode("plain", "");
    // A plain node has no box of its own, so it is not culled for being behind the camera.
    plain->positionTrack = constantTrack(0, 0, 30);
    MeshNode* hidden = mesh("hidden", Vector3(0, 0, 0));
    // Hidden takes its whole subtree out of the draw, underHidden included.
    hidden->hidden = true;
    for (SceneNode* n : {static_cast<SceneNode*>(front), static_cast<SceneNode*>(behind), plain,
                         static_cast<SceneNode*>(hidden)}) {
        scene.root->addChild(n);
    }
    addGroups(front, "front");
    addGroups(behind, "behind");
    addGroups(hidden, "hidden");
    MeshNode* frontChild = mesh("frontChild", Vector3(0, 1, 0));
    addGroups(frontChild, "frontChild");
    front->addChild(frontChild);
    MeshNode* underPlain = mesh("underPlain", Vector3(0, 0, -30));  // back at the origin
    addGroups(underPlain, "underPlain");
    plain->addChild(underPlain);
    // A mesh without a file box is never culled itself, so its groups show
    // unless the culled mesh above it keeps its subtree out of the walk.
    MeshNode* underBehind = new MeshNode("underBehind", "");
    underBehind->positionTrack = constantTrack(0, 0, -30);  // back at the origin
    addGroups(underBehind, "underBehind");
    behind->addChild(underBehind);
    MeshNode* underHidden = mesh("underHidden", Vector3(0, 0, 0));
    addGroups(underHidden, "underHidden");
    hidden->addChild(underHidden);
    // Particle systems: one under the culled mesh, one at the top.
    RecordingParticles* p1 = new RecordingParticles("a");
    RecordingParticles* p2 = new RecordingParticles("b");
    behind->addChild(p1);
    scene.root->addChild(p2);
    // Particle systems are drawn from this list, not from the walk, so p:a shows even though its
    // parent mesh is culled.
    scene.particleSystems = {p1, p2};

    scene.update(0);
    scene.draw();
    // Opaque groups come first in walk order, then the particles, then the transparent groups.
    // Nothing from behind, underBehind, hidden or underHidden appears.
    const std::vector<std::string> expected = {"front.o", "frontChild.o", "underPlain.o", "p:a", "p:b",
                                               "front.t", "frontChild.t", "underPlain.t"};
    EXPECT_EQ(g_log, expected);

    // The draw emptied the queues: a draw with no update draws only the particles.
    g_log.clear();
    scene.draw();
    EXPECT_EQ(g_log, (std::vector<std::string>{"p:a", "p:b"}));

    // Updates with no draw between them (a scene updated only for its camera)
    // queue each visible group once, not once per update.
    g_log.clear();
    scene.update(0);
    scene.update(0);
    scene.draw();
    EXPECT_EQ(g_log, expected);

    g_log.clear();
    // These two flags drop the particles and the whole transparent pass.
    scene.skipParticles = true;
    scene.skipTransparent = true;
    scene.update(0);
    scene.draw();
    EXPECT_EQ(g_log, (std::vector<std::string>{"front.o", "frontChild.o", "underPlain.o"}));
}

TEST_F(ScenePipeline, LightsSetUp) {
    addCamera(scene, "c");
    scene.update(0);
    scene.draw();
    // With no lights, lighting and all eight GL lights are off.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + i)) << i;
    }

    SceneNode* parent = new SceneNode("moved", "");
    // The parent at x = 10 moves the omni from x = 1 to x = 11.
    parent->positionTrack = constantTrack(10, 0, 0);
    scene.root->addChild(parent);
    LightNode* omni = new LightNode("omni", "");
    omni->positionTrack = constantTrack(1, 2, 3);
    omni->colourTrack = constantTrack(0.2f, 0.4f, 1.0f);
    parent->addChild(omni);
    scene.lights.add(omni);
    TargetLightNode* spot = new TargetLightNode("spot", "");
    spot->positionTrack = constantTrack(0, 5, 0);
    // The node at the origin that the camera also aims at.
    spot->target = scene.findNode("target");
    spot->cutOff = 30;
    scene.root->addChild(spot);
    scene.lights.add(spot);
    LightNode* third = new LightNode("third", "");
    third->positionTrack = constantTrack(0, 0, 0);
    scene.root->addChild(third);
    scene.lights.add(third);

    scene.update(0);
    scene.draw();
    EXPECT_FLOAT_EQ(omni->position.x, 11);
    EXPECT_FLOAT_EQ(omni->position.z, 3);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    for (int i = 0; i < 8; ++i) {
        // Three lights take GL_LIGHT0 to GL_LIGHT2 in list order.
        EXPECT_EQ(glIsEnabled(GL_LIGHT0 + i), i < 3 ? GL_TRUE : GL_FALSE) << i;
    }
    float v[4];
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
    // The colour track's value with alpha 1, used for both diffuse and specular.
    const float colour[4] = {0.2f, 0.4f, 1.0f, 1.0f};
    expectNear(v, colour, 4, 1e-6f, "diffuse");
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, v);
    expectNear(v, colour, 4, 1e-6f, "specular");
    // Positions are stored in eye space: the view moves the world by -10 in z.
    glGetLightfv(GL_LIGHT0, GL_POSITION, v);
    // World (11, 2, 3), moved -10 in z by the view, gives (11, 2, -7, 1).
    const float eyePos[4] = {11, 2, 3 - 10, 1};
    expectNear(v, eyePos, 4, 1e-4f, "position");
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, v);
    // 180 is GL's cut-off for a light that is not a spot. The omni gets it, and the spot keeps its
    // own 30.
    EXPECT_FLOAT_EQ(v[0], 180);
    glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, v);
    EXPECT_FLOAT_EQ(v[0], 30);
    glGetLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, v);
    const float down[3] = {0, -1, 0};  // from the light towards its target at the origin
    expectNear(v, down, 3, 1e-5f, "spot direction");
    // The fixed constants of the two kinds: omni light 0, spot light 1.
    const struct {
        GLenum light, name;
        float expected;
    } constants[] = {
        {GL_LIGHT0, GL_SPOT_EXPONENT, 20.0f},         {GL_LIGHT1, GL_SPOT_EXPONENT, 1.0f},
        {GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f},   {GL_LIGHT1, GL_CONSTANT_ATTENUATION, 1.0f},
        {GL_LIGHT0, GL_LINEAR_ATTENUATION, 1e-11f},   {GL_LIGHT1, GL_LINEAR_ATTENUATION, 1e-4f},
        {GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 1e-15f}, {GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 1e-7f},
        {GL_LIGHT2, GL_SPOT_EXPONENT, 20.0f},         {GL_LIGHT2, GL_LINEAR_ATTENUATION, 1e-11f},
    };
    for (const auto& c : constants) {
        // v[0] is set to -1 first, so a query that writes nothing cannot pass on a stale value.
        v[0] = -1;
        glGetLightfv(c.light, c.name, v);
        EXPECT_EQ(v[0], c.expected) << "light " << c.light - GL_LIGHT0 << " parameter 0x" << std::hex << c.name;
    }
    for (GLenum light : {GL_LIGHT0, GL_LIGHT1}) {
        glGetLightfv(light, GL_AMBIENT, v);
        const float black[4] = {0, 0, 0, 1};
        expectNear(v, black, 4, 0.0f, "ambient");
    }

    // A frame with one light fewer switches the light it no longer has off.
    scene.lights.lights.pop_back();
    scene.update(0);
    scene.draw();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(glIsEnabled(GL_LIGHT0 + i), i < 2 ? GL_TRUE : GL_FALSE) << "two lights, light " << i;
    }
    // third goes back in, so adding seven more makes ten.
    scene.lights.add(third);

    // Ten lights: only the first eight are used.
    for (int i = 0; i < 7; ++i) {
        LightNode* extra = new LightNode("extra", "");
        extra->positionTrack = constantTrack(0, 0, 0);
        scene.root->addChild(extra);
        scene.lights.add(extra);
    }
    scene.update(0);
    scene.draw();
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + i)) << i;
    }
}

TEST(SceneTriangleGroup, DrawStateFollowsTheMaterialWords) {
    ZZ_REQUIRE_GL();
    MeshNode node("m", "");
    node.update(0, g_matIdentity);
    Material twoSided("a");
    twoSided.twoSided = 1;
    Material oneSided("b");
    // Room for 4 triangles, which is 12 vertices.
    TriangleGroup g(4);
    EXPECT_EQ(g.vertexCount, 12);
    // The node gives the draw its matrix; it was updated at frame 0 first.
    g.node = &node;
    for (int v = 0; v < 12; ++v) {
        g.setPosition(v, Vector3(static_cast<float>(v % 3), static_cast<float>(v % 2), 0));
        g.setNormal(v, Vector3(0, 0, 1));
    }
    g.compile();
    ASSERT_NE(g.displayList, -1);
    g.material = &twoSided;
    // A two-sided material turns face culling off, and a one-sided one turns it back on.
    g.draw();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    g.material = &oneSided;
    g.draw();
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));

    TransparentTriangleGroup t(1);
    t.node = &node;
    t.compile();
    Material additive("c");
    t.material = &additive;
    // With a plain material, the transparent draw leaves the blend at SRC_ALPHA and ONE. Blending
    // is off again afterwards and the depth mask is back on.
    t.draw();
    GLint src = 0, dst = 0, face = 0;
    GLboolean depthMask = GL_FALSE;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(depthMask);
    Material twoPass("d");
    twoPass.twoSidedAlpha = 1;
    t.material = &twoPass;
    // Culling is set to the front face first, so the check shows the two-sided alpha draw ends on
    // GL_BACK.
    glCullFace(GL_FRONT);
    t.draw();
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(face, GL_BACK);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(SceneTriangleGroup, DroppedClientCopiesLeaveTheListDrawingTheSame) {
    ZZ_REQUIRE_GL();
    MeshNode node("m", "");
    node.update(0, g_matIdentity);
    // One triangle over the middle of the surface, unlit, in clip space.
    TriangleGroup g(1);
    g.node = &node;
    const Vector3 corners[3] = {Vector3(-0.5f, -0.5f, 0), Vector3(0.5f, -0.5f, 0), Vector3(0, 0.5f, 0)};
    for (int v = 0; v < 3; ++v) {
        g.setPosition(v, corners[v]);
        g.setNormal(v, Vector3(0, 0, 1));
    }
    TriangleGroup never(1);  // no list: the immediate draw needs its arrays
    never.node = &node;

    // Resets the matrices and state, clears to black, draws the group in a colour with full blue,
    // and returns the centre pixel.
    auto drawn = [&](TriangleGroup& group) {
        glViewport(0, 0, testgl::kWidth, testgl::kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glColor4f(0.25f, 0.5f, 1.0f, 1.0f);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        group.draw();
        return testgl::readPixel(testgl::kWidth / 2, testgl::kHeight / 2);
    };

    g.compile();
    ASSERT_NE(g.displayList, -1);
    const auto before = drawn(g);
    // Blue channel 255, from the colour's blue of 1.0.
    EXPECT_EQ(before[2], 255) << "the triangle covers the middle";
    // With a list built, dropping the client copies frees all three arrays, and the list alone
    // draws the same pixel.
    g.dropClientCopies();
    EXPECT_EQ(g.positions, nullptr);
    EXPECT_EQ(g.normals, nullptr);
    EXPECT_EQ(g.texCoords, nullptr);
    EXPECT_EQ(drawn(g), before);
    const int list = g.displayList;
    // A compile with no arrays left keeps the old list number.
    g.compile();
    EXPECT_EQ(g.displayList, list) << "nothing to build from: the list stays";
    EXPECT_EQ(drawn(g), before);

    // never has no list, so its arrays are kept for the immediate draw.
    never.dropClientCopies();
    EXPECT_NE(never.positions, nullptr);
    EXPECT_NE(never.normals, nullptr);
    EXPECT_NE(never.texCoords, nullptr);
    // Turns colour, lighting and depth testing back to what the earlier settings here changed.
    glColor4f(1, 1, 1, 1);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A perspective projection looking down -z, near 1, far 100, 90 degrees wide:
// the side planes are x = +-z and y = +-z.
const float kFrustum[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -101.0f / 99.0f, -1, 0, 0, -200.0f / 99.0f, 0};
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(SceneTriangleGroup, BoxOutsideClipVolume) {
    // This modelview moves everything 20 along x.
    const float shiftedRight[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 20, 0, 0, 1};
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        const float* modelview;
        Vector3 low, high;
        bool outside;
    } cases[] = {
        {"in front", kIdentity, {-1, -1, -11}, {1, 1, -9}, false},
        {"beyond the right plane", kIdentity, {10.5f, -1, -10}, {12, 1, -10}, true},
        {"touching the right plane", kIdentity, {10, -1, -10}, {12, 1, -10}, false},
        {"straddling the right plane", kIdentity, {9, -1, -10}, {12, 1, -10}, false},
        {"beyond the left plane", kIdentity, {-12, -1, -10}, {-10.5f, 1, -10}, true},
        {"above the top plane", kIdentity, {-1, 10.5f, -10}, {1, 12, -10}, true},
        {"behind the eye", kIdentity, {-1, -1, 1}, {1, 1, 5}, true},
        {"through the eye", kIdentity, {-1, -1, -5}, {1, 1, 5}, false},
        {"beyond the far plane", kIdentity, {-1, -1, -300}, {1, 1, -110}, true},
        {"outside each plane but none wholly", kIdentity, {-50, -50, -20}, {50, 50, -19}, false},
        {"moved out by the modelview", shiftedRight, {-1, -1, -10}, {1, 1, -10}, true},
        {"not a number", kIdentity, {nan, 10.5f, -10}, {12, 12, -10}, false},
    };
    // Worked case: the right plane is x = -z, so at z = -10 it lies at x = 10. A box from 10.5 is
    // outside, while one touching at 10 or straddling from 9 is not. The ±50 box crosses every
    // plane without lying wholly beyond any single one, so it is kept. The NaN case is expected
    // not outside.
    for (const Case& c : cases) {
        const ClipTransform t = makeClipTransform(kFrustum, c.modelview);
        EXPECT_EQ(boxOutsideClipVolume(t, c.low, c.high), c.outside) << c.what;
    }
}

// Two groups of small triangles, one row across the right edge of the view
// and one wholly beyond it. Drawn through the clip test they must give the
// picture of their lists and leave the same current normal and texture
// coordinate.
TEST(SceneTriangleGroup, GroupOutsideTheViewLeavesThePictureAndCurrentValues) {
    ZZ_REQUIRE_GL();
    MeshNode node("m", "");
    node.update(0, g_matIdentity);
    // 256 triangles, laid out in 8 rows of 32.
    const int n = 256;
    TriangleGroup across(n), beyond(n);
    auto fill = [&](TriangleGroup& g, float x0, float width) {
        g.node = &node;
        g.hasTexCoords = true;
        for (int t = 0; t < n; ++t) {
            // A row spans x0 to x0 + width × 31/32, plus the 0.4-wide triangle; the rows run in y
            // from -6 to 4.5.
            const float x = x0 + width * static_cast<float>(t % 32) / 32.0f;
            const float y = -6.0f + 12.0f * static_cast<float>(t / 32) / 8.0f;
            const Vector3 corners[3] = {Vector3(x, y, 0), Vector3(x + 0.4f, y, 0), Vector3(x, y + 0.5f, 0)};
            for (int k = 0; k < 3; ++k) {
                const int v = 3 * t + k;
                g.setPosition(v, corners[k]);
                // The normal and texture coordinate differ on every vertex, so the current values
                // after a draw tell which vertex came last.
                g.setNormal(v, Vector3(0.001f * (x0 + static_cast<float>(v)), 1, 0));
                g.setTexCoord(v, Vector3(x0 + static_cast<float>(v), 0.5f, 0));
            }
        }
        g.compile();
    };
    // across runs from x = 0 to about 14, over the view's edge at 10; beyond starts at 25.
    fill(across, 0, 14);   // the view ends at x = 10
    fill(beyond, 25, 15);
    ASSERT_NE(across.displayList, -1);
    ASSERT_NE(beyond.displayList, -1);

    glViewport(0, 0, testgl::kWidth, testgl::kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(kFrustum);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -10);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // no material: the draws leave culling alone
    glColor4f(1, 1, 1, 1);
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // Built from the matrices GL now holds: across straddles the right plane, and beyond is wholly
    // out.
    const ClipTransform t = makeClipTransform(projection, modelview);
    EXPECT_FALSE(boxOutsideClipVolume(t, across.boxLow, across.boxHigh));
    EXPECT_TRUE(boxOutsideClipVolume(t, beyond.boxLow, beyond.boxHigh));

    struct Result {
        std::vector<uint8_t> pixels;
        GLfloat normal[3] = {};
        GLfloat texCoord[4] = {};
    };
    auto drawn = [&](bool lists) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // Known current values before each pass, so both passes start alike.
        glNormal3f(0, 0, 1);
        glTexCoord2f(-1, -1);
        for (TriangleGroup* g : {&across, &beyond}) {
            if (lists) {
                // The list path applies the node's glMatrix, then calls the raw list, as the
                // reference picture.
                glPushMatrix();
                glMultMatrixf(node.glMatrix);
                glCallList(static_cast<GLuint>(g->displayList));
                glPopMatrix();
            } else {
                // The draw path goes through the clip test. Skipping beyond must still leave the
                // same current normal and texture coordinate as its list would.
                g->draw();
            }
        }
        Result r;
        r.pixels.resize(static_cast<size_t>(testgl::kWidth) * testgl::kHeight * 4);
        glFinish();
        glReadPixels(0, 0, testgl::kWidth, testgl::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, r.pixels.data());
        glGetFloatv(GL_CURRENT_NORMAL, r.normal);
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, r.texCoord);
        return r;
    };
    const Result lists = drawn(true);
    const Result tested = drawn(false);
    size_t lit = 0;
    // Counts the pixels whose red channel is not zero.
    for (size_t i = 0; i < lists.pixels.size(); i += 4) lit += lists.pixels[i] != 0;
    EXPECT_GT(lit, 1000u) << "the first row is on screen";
    EXPECT_TRUE(lists.pixels == tested.pixels);
    for (int i = 0; i < 4; ++i) {
        if (i < 3) {
            EXPECT_EQ(tested.normal[i], lists.normal[i]) << i;
        }
        EXPECT_EQ(tested.texCoord[i], lists.texCoord[i]) << i;
    }
    // 25 + (3 × 256 - 1) = 792, the texture coordinate of beyond's last vertex.
    EXPECT_FLOAT_EQ(lists.texCoord[0], 25.0f + static_cast<float>(3 * n - 1)) << "the last list leaves its last vertex";

    // Puts the matrices and the switches back to their usual state after this test's settings.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
