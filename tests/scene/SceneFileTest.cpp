// The ksf reader on writer-made files: every node kind, axes, parents by id,
// cameras and targets by name, material classes, and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/crt/Random.h"
#include "platform/win32/testcontrol.h"
#include "resources/Stream.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Material.h"
#include "scene/ParticleClasses.h"
#include "scene/ParticleSystem.h"
#include "scene/RotationTrack.h"
#include "scene/Scene.h"
#include "scene/Track.h"
#include "scene/TriangleGroup.h"
#include "scene/VideoTextureMaterial.h"
#include "tests/support/GlTest.h"
#include "tools/writers/KsfWriter.h"

namespace {

// Takes the bytes by value, so the copy stays alive through the whole load. The same pointer
// serves as the stream's memory and as load's second argument. Load's return is handed straight
// back: 1 on success and 0 on a damaged file in these tests.
int loadBytes(Scene& scene, std::vector<uint8_t> bytes) {
    char* block = reinterpret_cast<char*>(bytes.data());
    MemoryStream stream(block, static_cast<int>(bytes.size()));
    return scene.load(&stream, block);
}

// Builds a group of n identical triangles, three vertices each, so 4 triangles read back as 12
// vertices. Normals are stored with length 2 and texture v as 0.25, so ReadsEveryNodeKind can see
// the reader's handling: it expects a normal z of 1 and a v of 0.75. With n = 0 the record is
// empty, and the reader adds no group for it.
ksf::Group triangles(int n, uint32_t material) {
    ksf::Group g;
    g.materialIndex = material;
    for (int t = 0; t < n; ++t) {
        g.positions.insert(g.positions.end(), {0, 0, 0, 1, 0, 0, 0, 1, 0});
        g.normals.insert(g.normals.end(), {0, 0, 2, 0, 0, 2, 0, 0, 2});
        g.texCoords.insert(g.texCoords.end(), {0.25f, 0.25f, 1, 0, 0, 1});
    }
    return g;
}

// A node head whose parent name defaults to the root's name KV_ROOT. In these files a parent id of
// 0xFFFFFFFF is used for nodes that hang directly under the root.
ksf::Head head(uint32_t id, uint32_t parent, const char* name, const char* parentName = "KV_ROOT") {
    ksf::Head h;
    h.id = id;
    h.parentId = parent;
    h.name = name;
    h.parentName = parentName;
    return h;
}

// A scene with every node kind: plain materials (ids 1 and 5), a keyed mesh with
// a child mesh, a plain node, an axis node, a camera under the mesh by name, an
// omni and a spot light, and two particle nodes.
ksf::Writer everyKind() {
    // The frame rate 25 and the header word 0xABCD come back as scene.frameRate and
    // scene.headerWord in ReadsEveryNodeKind.
    ksf::Writer w(25, 0xABCD);
    ksf::Material opaque;
    opaque.name = "stone";
    w.material(opaque);
    ksf::Material glass;
    glass.name = "glass";
    // An opacity of 0.99 is enough to make groups using this material transparent. The chunk id 5
    // differs from the material's list position 1, and groups refer to the position: the test
    // expects materialIndex 1.
    glass.opacity = 0.99f;
    glass.chunkId = 5;
    w.material(glass);

    ksf::Mesh mesh;
    mesh.head = head(10, 0xFFFFFFFFu, "hull", "KV_ROOT");
    // Position and scale carry the same key (1, 2, 3). They come back as (-1, 3, 2) and (1, 3, 2):
    // both swap y and z into scene axes, but only position negates x.
    mesh.animation.position = {ksf::vectorKey(0, 1, 2, 3)};
    mesh.animation.scale = {ksf::vectorKey(0, 1, 2, 3)};
    ksf::Key tcb = ksf::vectorKey(30, 1, 2, 3);
    // With flags 0x09 and only tension and easeTo set, the reader must return these two and leave
    // continuity and easeFrom at 0.
    tcb.flags = 0x09;
    tcb.tension = 0.25f;
    tcb.easeTo = 0.5f;
    mesh.animation.position.push_back(tcb);
    // Each key is a quarter turn (1.5707964 is pi/2) about the file's z, relative to the key
    // before. The absolute rotations are therefore -pi/2 and then -pi about the scene's y.
    mesh.animation.rotation = {ksf::rotationKey(0, 1.5707964f, 0, 0, 1), ksf::rotationKey(10, 1.5707964f, 0, 0, 1)};
    // The sub-chunks are written in a shuffled order, so the reader cannot rely on their sequence.
    mesh.animation.order = {0x102, 0x100, 0x101};
    // Four triangles with material 0, an empty record, and one triangle with material 1. The hull
    // ends up with two groups, the second one transparent.
    mesh.groups = {triangles(4, 0), triangles(0, 0), triangles(1, 1)};
    w.mesh(mesh);

    ksf::Mesh child;
    // Parented by id 10, so it lands first among the hull's children, ahead of the camera and the
    // smoke.
    child.head = head(11, 10, "hatch", "hull");
    child.groups = {triangles(2, 0)};
    w.mesh(child);

    w.dummy(head(12, 0xFFFFFFFFu, "pivot"));
    ksf::Animation twice;
    // The same position sub-chunk id appears twice, with no rotation data. The second replaces the
    // first, no rotation track is made and no warning box is raised.
    twice.order = {0x100, 0x100, 0x102};
    twice.position = {ksf::vectorKey(0, 5, 5, 5)};
    w.axis(head(13, 12, "axes"), twice);
    // Six bytes of chunk header plus four of payload. The reader must step over this chunk to
    // reach the camera that follows.
    w.raw(9, {1, 2, 3, 4});  // an unknown chunk of length 10

    ksf::Camera cam;
    cam.id = 20;
    cam.name = "cam1";
    // The camera is hung under "hull" and aimed at "pivot" by name, not by id. Its defaultPosition
    // is kept as stored, while its position track is turned into scene axes.
    cam.parentName = "hull";
    cam.targetName = "pivot";
    cam.position = {ksf::vectorKey(0, 1, 2, 3)};
    cam.roll = {ksf::floatKey(0, 0.5f)};
    cam.defaultPosition = {4, 5, 6};
    cam.zNear = 2;
    cam.zFar = 500;
    cam.fov = 60;
    w.camera(cam);

    ksf::Light omni;
    omni.head = head(30, 0xFFFFFFFFu, "sun");
    omni.colour = {0.5f, 0.25f, 1};
    omni.hasRange = true;
    omni.rangeStart = 3;
    omni.rangeEnd = 9;
    w.light(omni);
    ksf::Light spot;
    // Type 1 is read as a TargetLightNode whose target is found by the name "hatch". Its parent id
    // 12 puts it under the pivot, not at the top level.
    spot.head = head(31, 12, "spot");
    spot.type = 1;
    spot.cutOff = 30;
    spot.targetName = "hatch";
    w.light(spot);

    ksf::Particle smoke;
    // Parent id 10 places the smoke under the hull, after the camera. It comes back as a
    // SmokeParticles of 50 particles that carries the emitter vector and value.
    smoke.head = head(40, 10, "smoke2b");
    smoke.emitterVector = {1, 2, 3};
    smoke.emitterValue = 7;
    w.particle(smoke);
    ksf::Particle odd;
    // Id 1234 belongs to the last particle node, and load leaves the random generator seeded with
    // it. This node comes back as a PlaceholderEmitter with 10 records.
    odd.head = head(1234, 0xFFFFFFFFu, "nothing");
    w.particle(odd);
    return w;
}

class SceneFileTest : public ::testing::Test {
protected:
    // GL is needed because the reader compiles display lists. Message boxes are recorded instead
    // of shown, and any left over are drained so each test sees only its own.
    void SetUp() override {
        ZZ_REQUIRE_GL();
        win32test::recordMessageBoxes(true);
        win32test::takeMessageBoxes();
    }
    void TearDown() override { win32test::recordMessageBoxes(false); }
};

}  // namespace

TEST_F(SceneFileTest, ReadsEveryNodeKind) {
    Scene scene;
    ASSERT_EQ(loadBytes(scene, everyKind().finish()), 1);
    EXPECT_EQ(scene.headerWord, 0xABCDu);
    EXPECT_EQ(scene.frameRate, 25u);
    // One value is drawn, then the generator is reseeded with 1234 and another is drawn. The two
    // agree only if load left the generator seeded with 1234.
    const int next = crt::rand();
    crt::srand(1234);
    EXPECT_EQ(next, crt::rand()) << "the generator is seeded with the last particle node's id";

    ASSERT_NE(scene.root, nullptr);
    EXPECT_STREQ(scene.root->name, "KV_ROOT");
    EXPECT_EQ(scene.root->id, -1);
    // Top level: hull, pivot, sun, and the placeholder particle node, in chunk order.
    ASSERT_EQ(scene.root->children.size(), 4u);
    // The top level holds hull, pivot, sun and the placeholder. The camera, the axis node, the
    // spot and the smoke all hang lower down.
    MeshNode* hull = static_cast<MeshNode*>(scene.root->children[0]);
    EXPECT_STREQ(hull->name, "hull");
    EXPECT_EQ(hull->type, kNodeMesh);
    EXPECT_STREQ(scene.root->children[1]->name, "pivot");
    EXPECT_STREQ(scene.root->children[2]->name, "sun");

    // Under the mesh: the child mesh by id, the camera by name, the smoke by id.
    ASSERT_EQ(hull->children.size(), 3u);
    EXPECT_STREQ(hull->children[0]->name, "hatch");
    EXPECT_EQ(hull->children[1]->type, kNodeCamera);
    EXPECT_STREQ(hull->children[2]->name, "smoke2b");

    // Groups: the empty record adds none; opacity 0.99 gives a transparent group.
    ASSERT_EQ(hull->groups.size(), 2u);
    TriangleGroup* g = static_cast<TriangleGroup*>(hull->groups[0]);
    // 4 triangles × 3 vertices = 12.
    EXPECT_EQ(g->vertexCount, 12);
    EXPECT_EQ(g->transparent, 0);
    EXPECT_EQ(g->materialIndex, 0);
    // A compiled list exists right after load, with no separate compile step.
    EXPECT_NE(g->displayList, -1);
    EXPECT_TRUE(g->hasTexCoords);
    // The stored v of 0.25 reads back as 1 - 0.25 = 0.75 while u stays 0.25. The stored normal (0,
    // 0, 2) is scaled to unit length.
    EXPECT_FLOAT_EQ(g->texCoords[0].y, 0.75f);
    EXPECT_FLOAT_EQ(g->texCoords[0].x, 0.25f);
    EXPECT_FLOAT_EQ(g->normals[0].z, 1.0f);
    EXPECT_NE(dynamic_cast<TransparentTriangleGroup*>(hull->groups[1]), nullptr);
    EXPECT_EQ(hull->groups[1]->transparent, 1);
    EXPECT_EQ(hull->groups[1]->materialIndex, 1);
    ASSERT_EQ(scene.materials.materials.size(), 2u);
    EXPECT_STREQ(scene.materials.materials[1]->name, "glass");
    // The group points at the very Material object held in the scene's list, not at a copy.
    EXPECT_EQ(hull->groups[1]->material, scene.materials.materials[1]);

    // Tracks in scene axes, whatever the sub-chunk order.
    ASSERT_NE(hull->positionTrack, nullptr);
    ASSERT_NE(hull->scaleTrack, nullptr);
    ASSERT_NE(hull->rotationTrack, nullptr);
    VectorKey* p0 = hull->positionTrack->key(0);
    // (1, 2, 3) in file axes becomes (-x, z, y) = (-1, 3, 2).
    EXPECT_FLOAT_EQ(p0->value.x, -1);
    EXPECT_FLOAT_EQ(p0->value.y, 3);
    EXPECT_FLOAT_EQ(p0->value.z, 2);
    VectorKey* p1 = hull->positionTrack->key(1);
    EXPECT_FLOAT_EQ(p1->time, 30.0f);
    EXPECT_FLOAT_EQ(p1->tension, 0.25f);
    EXPECT_FLOAT_EQ(p1->easeTo, 0.5f);
    EXPECT_FLOAT_EQ(p1->continuity, 0.0f);
    EXPECT_FLOAT_EQ(p1->easeFrom, 0.0f);
    VectorKey* s0 = hull->scaleTrack->key(0);
    EXPECT_FLOAT_EQ(s0->value.x, 1);
    EXPECT_FLOAT_EQ(s0->value.y, 3);
    EXPECT_FLOAT_EQ(s0->value.z, 2);
    // Two quarter turns about the file's z: -pi/2 then -pi about the scene's y.
    ASSERT_EQ(hull->rotationTrack->keys.size(), 2u);
    const Quaternion& a0 = hull->rotationTrack->keys[0]->absolute;
    const Quaternion& a1 = hull->rotationTrack->keys[1]->absolute;
    // A rotation by angle a about y has w = cos(a/2) and y = sin(a/2). So -pi/2 gives cos(-pi/4)
    // and sin(-pi/4), and the accumulated -pi gives w 0 and y -1.
    EXPECT_NEAR(a0.w, std::cos(-0.7853982f), 1e-6f);
    EXPECT_NEAR(a0.y, std::sin(-0.7853982f), 1e-6f);
    EXPECT_NEAR(a1.w, 0.0f, 1e-6f);
    EXPECT_NEAR(a1.y, -1.0f, 1e-6f);
    EXPECT_EQ(hull->rotationTrack->keys[1]->frame, 10);

    // Two position sub-chunks: the second wins, no rotation track, no warning.
    SceneNode* axes = scene.findNode("axes");
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(axes->parentId, 12);
    EXPECT_EQ(axes->rotationTrack, nullptr);
    ASSERT_NE(axes->positionTrack, nullptr);
    // The second sub-chunk's x of 5, negated.
    EXPECT_FLOAT_EQ(axes->positionTrack->key(0)->value.x, -5);
    EXPECT_TRUE(win32test::takeMessageBoxes().empty());

    ASSERT_EQ(scene.cameras.size(), 1u);
    SceneCamera* cam = scene.cameras[0];
    EXPECT_EQ(cam->targetNode, scene.findNode("pivot"));
    EXPECT_FLOAT_EQ(cam->zNear, 2);
    EXPECT_FLOAT_EQ(cam->zFar, 500);
    EXPECT_FLOAT_EQ(cam->fov, 60);
    EXPECT_FLOAT_EQ(cam->defaultPosition.x, 4);  // as stored, no axis change
    ASSERT_NE(cam->rollTrack, nullptr);
    EXPECT_FLOAT_EQ(cam->rollTrack->key(0)->value, 0.5f);
    // The track's x of 1 is negated, unlike the default position above it.
    EXPECT_FLOAT_EQ(cam->positionTrack->key(0)->value.x, -1);

    ASSERT_EQ(scene.lights.lights.size(), 2u);
    LightNode* sun = scene.lights.lights[0];
    EXPECT_EQ(sun->kind, kLightOmni);
    // The omni kind is a plain light node of type kNodeLight; the spot below is of type
    // kNodeTargetLight.
    EXPECT_EQ(sun->type, kNodeLight);
    EXPECT_FLOAT_EQ(sun->colour.y, 0.25f);
    EXPECT_EQ(sun->hasRange, 1);
    EXPECT_FLOAT_EQ(sun->rangeEnd, 9);
    auto* spot = dynamic_cast<TargetLightNode*>(scene.lights.lights[1]);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->type, kNodeTargetLight);
    EXPECT_FLOAT_EQ(spot->cutOff, 30);
    EXPECT_EQ(spot->target, scene.findNode("hatch"));

    ASSERT_EQ(scene.particleSystems.size(), 2u);
    auto* smoke = dynamic_cast<SmokeParticles*>(scene.particleSystems[0]);
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->particles.size(), 50u);
    EXPECT_FLOAT_EQ(smoke->emitterVector.z, 3);
    EXPECT_FLOAT_EQ(smoke->emitterValue, 7);
    auto* placeholder = dynamic_cast<PlaceholderEmitter*>(scene.particleSystems[1]);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->records.size(), 10u);
}

TEST_F(SceneFileTest, EmptyFileHoldsOnlyTheRoot) {
    Scene scene;
    // A file with no chunks still loads successfully and builds the KV_ROOT node.
    ASSERT_EQ(loadBytes(scene, ksf::Writer().finish()), 1);
    ASSERT_NE(scene.root, nullptr);
    EXPECT_TRUE(scene.root->children.empty());
    EXPECT_TRUE(scene.cameras.empty());
    EXPECT_EQ(scene.update(10), 1);  // no camera: no division by zero
    // Drawing with no camera must go through as well.
    scene.draw();
}

TEST_F(SceneFileTest, MaterialClassesFollowTheMapFlags) {
    struct Case {
        uint16_t flags;
        const char* colourMap;
        const char* expectedClass;
    } cases[] = {
        {0, "", "Material"},
        {2, "clipAVI", "VideoTextureMaterial"},
        {2, "clip.avi", "TexturedMaterial"},
        {2, "AV", "TexturedMaterial"},
        {2, "", "TexturedMaterial"},
        {6, "wall.jpg", "TexturedMaterial"},
        {0x12, "wall.jpg", "EnvMapMaterial"},
        {0x10, "", "EnvMapMaterial"},
        {0x28, "", "MultiMapMaterial"},
    };
    // Each case writes one material with every map name filled in. The flags and the colour map
    // name alone then decide which names the reader consumes and which class it builds.
    for (const Case& c : cases) {
        ksf::Writer w;
        ksf::Material m;
        m.name = "m";
        m.flags = c.flags;
        m.colourMap = c.colourMap;
        m.opacityMap = "mask.jpg";
        m.normalMap = "bump.jpg";
        m.map8 = "sphere8.jpg";
        m.map20 = "sphere20.jpg";
        m.diffuse = {0.25f, 0.5f, 0.5f};
        m.colour3 = {0.75f, 1, 1};
        // (0.75 - 0.25) × 2 = 1.0, which is the first specular value checked below.
        m.specularLevel = 2;
        w.material(m);
        w.dummy(head(1, 0xFFFFFFFFu, "after"));  // read from its start only if the map data was sized right
        Scene scene;
        ASSERT_EQ(loadBytes(scene, w.finish()), 1) << "flags " << c.flags;
        ASSERT_EQ(scene.materials.materials.size(), 1u);
        Material* mat = scene.materials.materials[0];
        const std::string expected = c.expectedClass;
        // typeid demands the exact class, so a derived material fails the Material and
        // TexturedMaterial cases. dynamic_cast accepts the other three classes or anything derived
        // from them.
        bool matches = expected == "Material"               ? typeid(*mat) == typeid(Material)
                       : expected == "VideoTextureMaterial" ? dynamic_cast<VideoTextureMaterial*>(mat) != nullptr
                       : expected == "EnvMapMaterial"       ? dynamic_cast<EnvMapMaterial*>(mat) != nullptr
                       : expected == "MultiMapMaterial"     ? dynamic_cast<MultiMapMaterial*>(mat) != nullptr
                                                            : typeid(*mat) == typeid(TexturedMaterial);
        EXPECT_TRUE(matches) << "flags " << c.flags << " map '" << c.colourMap << "' expected " << expected;
        EXPECT_NE(scene.findNode("after"), nullptr) << "flags " << c.flags;
        EXPECT_FLOAT_EQ(mat->specular[0], 1.0f) << "(colour 3 - diffuse) x level";
        if (c.flags == 0x28) {
            auto* multi = static_cast<MultiMapMaterial*>(mat);
            EXPECT_STREQ(multi->map8Name, "sphere8.jpg");
            EXPECT_STREQ(multi->map20Name, "sphere20.jpg");
        }
        if (c.flags == 6) {
            EXPECT_STREQ(static_cast<TexturedMaterial*>(mat)->opacityMapName, "mask.jpg");
        }
        if (c.flags == 0x12) {
            EXPECT_STREQ(static_cast<EnvMapMaterial*>(mat)->normalMapName, "bump.jpg");
            EXPECT_STREQ(static_cast<EnvMapMaterial*>(mat)->colourMapName, "wall.jpg");
        }
    }
    win32test::takeMessageBoxes();  // the missing textures' boxes
}

TEST_F(SceneFileTest, EachRotationKeyTurnsAfterTheRotationSoFar) {
    // A quarter turn about the file's x, then one about its y: in scene axes
    // q1 = 90 degrees about x and q2 = 90 degrees about -z, and the second key
    // holds q2 x q1 (its own turn applied after the first).
    ksf::Writer w;
    ksf::Animation a;
    a.position = {ksf::vectorKey(0, 0, 0, 0)};
    // The first key is a quarter turn about the file's x at frame 0; the second is about its y at
    // frame 10.
    a.rotation = {ksf::rotationKey(0, 1.5707964f, 1, 0, 0), ksf::rotationKey(10, 1.5707964f, 0, 1, 0)};
    w.dummy(head(1, 0xFFFFFFFFu, "turned"), ksf::identity(), a);
    Scene scene;
    ASSERT_EQ(loadBytes(scene, w.finish()), 1);
    SceneNode* n = scene.findNode("turned");
    ASSERT_NE(n, nullptr);
    ASSERT_NE(n->rotationTrack, nullptr);
    ASSERT_EQ(n->rotationTrack->keys.size(), 2u);
    // h = sqrt(0.5) is both cos and sin of 45 degrees, so a quarter turn about an axis has w = h
    // and h on that axis.
    const float h = std::sqrt(0.5f);
    const Quaternion& a0 = n->rotationTrack->keys[0]->absolute;
    EXPECT_NEAR(a0.w, h, 1e-6f);
    EXPECT_NEAR(a0.x, h, 1e-6f);
    EXPECT_NEAR(a0.y, 0, 1e-6f);
    EXPECT_NEAR(a0.z, 0, 1e-6f);
    // The reverse order, q1 x q2, would give (0.5, 0.5, 0.5, -0.5).
    const Quaternion& a1 = n->rotationTrack->keys[1]->absolute;
    // Worked case: q2 = (h, 0, 0, -h) and q1 = (h, h, 0, 0). The product q2 × q1 has w = h·h - 0 =
    // 0.5. Its vector is h·(h,0,0) + h·(0,0,-h) + (0,0,-h)×(h,0,0) = (0.5, -0.5, -0.5).
    EXPECT_NEAR(a1.w, 0.5f, 1e-6f);
    EXPECT_NEAR(a1.x, 0.5f, 1e-6f);
    EXPECT_NEAR(a1.y, -0.5f, 1e-6f);
    EXPECT_NEAR(a1.z, -0.5f, 1e-6f);
}

TEST_F(SceneFileTest, UnknownKeyframeChunkWarnsAndGoesOn) {
    ksf::Writer w;
    ksf::Animation a;
    // 0x1FF is an id the reader does not know. The position sub-chunk written after it must still
    // be read.
    a.order = {0x100, 0x1FF, 0x102};
    a.position = {ksf::vectorKey(0, 1, 0, 0)};
    w.dummy(head(1, 0xFFFFFFFFu, "n"), ksf::identity(), a);
    Scene scene;
    ASSERT_EQ(loadBytes(scene, w.finish()), 1);
    auto boxes = win32test::takeMessageBoxes();
    // Exactly one box is raised, a plain OK warning with no owner window.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unknown Keyframe Chunk Found!");
    EXPECT_EQ(boxes[0].caption, "Warning");
    EXPECT_EQ(boxes[0].type, MB_OK);
    EXPECT_FALSE(boxes[0].hadOwner);
    SceneNode* n = scene.findNode("n");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->rotationTrack, nullptr);
    scene.update(0);  // a keyed node without a rotation track still updates
    // The key's x of 1, negated into scene axes.
    EXPECT_FLOAT_EQ(n->position.x, -1);
}

TEST_F(SceneFileTest, BakedMatricesAreStored) {
    ksf::Writer w;
    ksf::Animation baked;
    // Unkeyed, with two baked matrices. The reader stores them along with the pivot, whose z
    // translation is 7.
    baked.keyed = false;
    baked.baked = {ksf::identity(1, 2, 3), ksf::identity(4, 5, 6)};
    w.dummy(head(1, 0xFFFFFFFFu, "b"), ksf::identity(0, 0, 7), baked);
    Scene scene;
    ASSERT_EQ(loadBytes(scene, w.finish()), 1);
    SceneNode* b = scene.findNode("b");
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->keyed);
    ASSERT_EQ(b->bakedMatrixCount, 2);
    // identity(x, y, z) puts the translation in m[3], m[7] and m[11]. So the second baked matrix
    // has x = 4 and the pivot has z = 7.
    EXPECT_FLOAT_EQ(b->bakedMatrices[1].m[3], 4);
    EXPECT_FLOAT_EQ(b->pivot.m[11], 7);
    scene.update(0);
    EXPECT_FLOAT_EQ(b->worldMatrix.m[11], 7);  // placed by its pivot under its parent
}

// Every prefix of a valid file fails cleanly: the end offset still names the
// whole file, so some read runs out.
TEST_F(SceneFileTest, EveryTruncationFails) {
    ksf::Writer w = everyKind();
    std::vector<uint8_t> full = w.finish();
    // Every length up to 200 bytes is tried, then every seventh, to keep the count down on a long
    // file. n = 0 gives an empty buffer.
    for (size_t n = 0; n < full.size(); n += (n < 200 ? 1 : 7)) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<long>(n));
        Scene scene;
        EXPECT_EQ(loadBytes(scene, cut), 0) << "length " << n;
    }
    win32test::takeMessageBoxes();
}

TEST_F(SceneFileTest, DamagedFilesFail) {
    // Writes v little-endian, low byte first, into the four bytes starting at at.
    auto patch32 = [](std::vector<uint8_t>& f, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    // A file of one default material and one mesh whose single group has the given material index
    // and triangle count. Offsets below are counted back from its end.
    auto meshFile = [](uint32_t material, int triangleCount) {
        ksf::Writer w;
        ksf::Material m;
        m.name = "m";
        w.material(m);
        ksf::Mesh mesh;
        mesh.head = head(1, 0xFFFFFFFFu, "mesh");
        mesh.groups = {triangles(triangleCount, material)};
        w.mesh(mesh);
        return w;
    };
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> make;
    } cases[] = {
        {"wrong magic", [] { auto f = ksf::Writer().finish(); f[0] = 0x02; return f; }},
        {"chunk length 0", [&] {
             ksf::Writer w;
             w.raw(9, {});
             auto f = w.finish();
             // The offsets used here put the first chunk at byte 14, with its length four bytes in
             // at 16. A length of 0 cannot cover even the six-byte header.
             patch32(f, 16, 0);
             return f;
         }},
        {"chunk past the end offset", [&] {
             ksf::Writer w;
             w.raw(9, {1, 2});
             auto f = w.finish();
             // A length of 100 runs far past the end offset of a file that holds two payload
             // bytes.
             patch32(f, 16, 100);
             return f;
         }},
        {"end offset beyond the data", [&] {
             auto f = meshFile(0, 1).finish();
             // The end offset in the file header, at byte 2, now names 1000 bytes that are not
             // there.
             patch32(f, 2, static_cast<uint32_t>(f.size() + 1000));
             return f;
         }},
        {"material index out of range", [&] { return meshFile(3, 1).finish(); }},
        {"triangle count beyond the chunk", [&] {
             auto f = meshFile(0, 1).finish();
             // The count field is the last u32 before positions: find it from the end.
             size_t countAt = f.size() - 4 - 24 - 36 - 36 - 4 - 4 + 4;
             patch32(f, countAt, 0x40000000u);
             return f;
         }},
        {"group count beyond the chunk", [&] {
             auto f = meshFile(0, 1).finish();
             // The group count lies one u32 further back. 0x7FFFFFFF groups cannot fit in the
             // chunk.
             size_t groupCountAt = f.size() - 4 - 24 - 36 - 36 - 4 - 4 - 4;
             patch32(f, groupCountAt, 0x7FFFFFFFu);
             return f;
         }},
        {"name length beyond the chunk", [&] {
             ksf::Writer w;
             w.dummy(head(1, 0xFFFFFFFFu, "n"));
             auto f = w.finish();
             // 14 bytes of file header, 6 of chunk header and the head's two u32 ids lead to the
             // name length. 0xFFFFFFF0 is near the top of the u32 range, so adding it to an offset
             // could wrap.
             patch32(f, 14 + 6 + 8, 0xFFFFFFF0u);
             return f;
         }},
        {"key count beyond the sub-chunk", [&] {
             ksf::Writer w;
             ksf::Animation a;
             a.position = {ksf::vectorKey(0, 1, 2, 3)};
             w.dummy(head(1, 0xFFFFFFFFu, "n"), ksf::identity(), a);
             auto f = w.finish();
             // head 8 + name 4+1 + parent 4+7, pivot 48, flag 1, sub-chunk frame 6, 10 unused bytes.
             size_t countAt = 14 + 6 + 8 + 5 + 11 + 48 + 1 + 6 + 10;
             // 0x10000000 keys are far more than the sub-chunk holds.
             patch32(f, countAt, 0x10000000u);
             return f;
         }},
        {"unknown parent id", [] {
             ksf::Writer w;
             // No node has id 77.
             w.dummy(head(1, 77, "orphan"));
             return w.finish();
         }},
        {"unknown camera parent", [] {
             ksf::Writer w;
             w.dummy(head(1, 0xFFFFFFFFu, "t"));
             ksf::Camera c;
             c.name = "c";
             // No node is named "nobody", so the camera has no parent to hang under.
             c.parentName = "nobody";
             c.targetName = "t";
             w.camera(c);
             return w.finish();
         }},
        {"missing camera target", [] {
             ksf::Writer w;
             ksf::Camera c;
             c.name = "c";
             c.targetName = "nowhere";
             w.camera(c);
             return w.finish();
         }},
        {"missing spot target", [] {
             ksf::Writer w;
             ksf::Light l;
             l.head = head(1, 0xFFFFFFFFu, "spot");
             l.type = 1;
             l.targetName = "nowhere";
             w.light(l);
             return w.finish();
         }},
        {"sub-chunk longer than its chunk", [] {
             ksf::Writer w;
             ksf::Particle p;
             p.head = head(1, 0xFFFFFFFFu, "smoke");
             w.particle(p);
             auto f = w.finish();
             // Counted as 14 bytes of file header, 6 of chunk header and 8 of head ids. Then come
             // 4 for the name length plus the five letters of "smoke", and 4 for the parent length
             // plus the seven of KV_ROOT. The 48-byte pivot follows, which leads to the first
             // sub-chunk. Its length, two bytes in, is set to 0xFFFFFFFF.
             size_t subAt = 14 + 6 + 8 + 4 + 5 + 4 + 7 + 48;
             for (int i = 0; i < 4; ++i) f[subAt + 2 + static_cast<size_t>(i)] = 0xFF;
             return f;
         }},
    };
    for (const Case& c : cases) {
        Scene scene;
        EXPECT_EQ(loadBytes(scene, c.make()), 0) << c.what;
        ASSERT_NE(scene.root, nullptr) << c.what;
        EXPECT_EQ(scene.update(1), 1) << c.what;  // whatever was built still runs
        scene.draw();
    }
    win32test::takeMessageBoxes();
}

// A second load into the same Scene replaces the first. Every count equals one file's, not two
// files'.
TEST_F(SceneFileTest, ASecondLoadStartsOver) {
    Scene scene;
    ASSERT_EQ(loadBytes(scene, everyKind().finish()), 1);
    ASSERT_EQ(loadBytes(scene, everyKind().finish()), 1);
    EXPECT_EQ(scene.cameras.size(), 1u);
    EXPECT_EQ(scene.lights.lights.size(), 2u);
    EXPECT_EQ(scene.materials.materials.size(), 2u);
    EXPECT_EQ(scene.particleSystems.size(), 2u);
}
