// What a scene gives back when it is destroyed: every texture its materials and
// particle systems took from the texture manager is handed back, and every
// texture they made themselves is deleted, so that loading and destroying
// scenes again and again leaves the manager's counts and the GL's textures as
// they were. The shared particle texture is not theirs and stays.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/DemoGlobals.h"
#include "core/ExtensionLoader.h"
#include "platform/win32/testcontrol.h"
#include "resources/Stream.h"
#include "resources/TextureManager.h"
#include "scene/Material.h"
#include "scene/NoiseTexture.h"
#include "scene/Scene.h"
#include "scene/VideoTextureMaterial.h"
#include "tests/resources/DataFolder.h"
#include "tests/support/GlTest.h"
#include "tools/writers/AviWriter.h"
#include "tools/writers/KsfWriter.h"

namespace {

// Texture names probed for liveness. The driver hands out either a name above
// every name it has used or the lowest free one: probing up to a fresh name,
// and at least this far, finds every texture of the suite.
constexpr GLuint kProbedNames = 1u << 14;

GLuint probeLimit() {
    GLuint fresh = 0;
    glGenTextures(1, &fresh);  // never bound: no texture
    glDeleteTextures(1, &fresh);
    return fresh > kProbedNames ? fresh : kProbedNames;
}

// What the texture manager and the GL hold at one moment.
struct Holdings {
    std::map<std::string, int> references;  // live records by key
    size_t records = 0;                     // every record, live or released
    int glTextures = 0;                     // names that are textures
};

Holdings holdings() {
    Holdings h;
    for (const TextureRecord* r : g_textureManager.records)
        if (r->refCount > 0) h.references[r->name] += r->refCount;
    h.records = g_textureManager.records.size();
    const GLuint limit = probeLimit();
    for (GLuint name = 1; name <= limit; ++name)
        if (glIsTexture(name)) ++h.glTextures;
    return h;
}

std::string describe(const Holdings& h) {
    std::ostringstream out;
    out << h.glTextures << " GL textures, " << h.records << " records, references {";
    for (const auto& [key, count] : h.references) out << " " << key << ":" << count;
    out << " }";
    return out.str();
}

ksf::Head head(uint32_t id, const char* name) {
    ksf::Head h;
    h.id = id;
    h.name = name;
    return h;
}

ksf::Material material(const char* name, uint16_t flags, const char* colour, const char* second = "") {
    return ksf::materialWithMaps(name, flags, colour, second);
}

// A scene of the given materials, one grid group for each, a camera looking at
// them and the given particle systems.
std::vector<uint8_t> sceneOf(const std::vector<ksf::Material>& materials, const std::vector<const char*>& particles) {
    ksf::Writer w(30);
    for (const ksf::Material& m : materials) w.material(m);
    ksf::Mesh mesh;
    mesh.head = head(1, "set");
    for (uint32_t i = 0; i < materials.size(); ++i)
        mesh.groups.push_back(ksf::gridGroup(1, 4, static_cast<float>(i), i));
    w.mesh(mesh);
    ksf::Camera camera;
    camera.id = 2;
    camera.name = "cam";
    camera.targetName = "set";
    camera.position = {ksf::vectorKey(0, 0, -20, 8)};
    camera.roll = {ksf::floatKey(0, 0)};
    w.camera(camera);
    uint32_t id = 3;
    for (const char* type : particles) {
        ksf::Particle p;
        p.head = head(id++, type);
        p.position = {ksf::vectorKey(0, 1, 2, 0)};
        w.particle(p);
    }
    return w.finish();
}

// Loads the scene, plays two frames of it and destroys it.
void loadPlayAndDestroy(std::vector<uint8_t> bytes, int* loaded, Holdings* whileLoaded) {
    char* block = reinterpret_cast<char*>(bytes.data());
    MemoryStream stream(block, static_cast<int>(bytes.size()));
    Scene scene;
    *loaded = scene.load(&stream, block);
    for (float frame : {0.0f, 1.0f}) {
        scene.update(frame);
        scene.draw();
    }
    *whileLoaded = holdings();
}

class SceneTexturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZZ_REQUIRE_GL();
        g_extensionLoader.load();
        win32test::recordMessageBoxes(true);
        win32test::takeMessageBoxes();
        // The shared sprite texture exists before any scene, as in the program.
        if (g_particleTexture == nullptr) {
            g_particleTexture = new NoiseTexture("particle sys smoke", 32, 32);
            g_particleTexture->load();
        }
        const testjpeg::Picture picture = testjpeg::colourPicture(16, 16, [](int x, int y) {
            return testjpeg::Rgb{static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16), 90};
        });
        for (const char* name : {"st_wall.jpg", "st_mask.jpg", "st_colour.jpg", "st_bump.jpg", "st_sphere8.jpg",
                                 "st_sphere20.jpg", "smoke.jpg", "smokeopacity.jpg", "airbubbles.jpg",
                                 "airbubblesopacity.jpg"})
            folder.putJpeg(std::string("textures/") + name, picture);
        testavi::Options clip;
        clip.width = 16;
        clip.height = 16;
        clip.frames = 4;
        std::string why;
        ASSERT_TRUE(testavi::writeAvi("textures/st_clip.AVI", clip, testavi::Pattern(), &why)) << why;
        g_textureManager.addSearchPath("textures");
    }
    void TearDown() override {
        win32test::takeMessageBoxes();
        win32test::recordMessageBoxes(false);
    }
    testdata::DataFolder folder;
};

}  // namespace

TEST_F(SceneTexturesTest, DestroyedScenesGiveBackEveryTextureTheirMaterialsAndParticlesHold) {
    const struct {
        const char* what;
        std::vector<ksf::Material> materials;
        std::vector<const char*> particles;
    } cases[] = {
        {"video", {material("screen", kMapColour, "st_clip.AVI")}, {}},
        {"video that does not open", {material("screen", kMapColour, "st_none.AVI")}, {}},
        {"textured", {material("wall", kMapColour, "st_wall.jpg")}, {}},
        {"textured with mask", {material("glass", kMapColour | kMapOpacity, "st_wall.jpg", "st_mask.jpg")}, {}},
        {"env-map with normal map", {material("bumped", kMapColour | kMapNormal, "st_colour.jpg", "st_bump.jpg")}, {}},
        {"multi-map 8", {material("shiny", kMapSphere1, "", "st_sphere8.jpg")}, {}},
        {"multi-map 0x20", {material("shiny", kMapSphere2, "", "st_sphere20.jpg")}, {}},
        {"multi-map 2 and 8", {material("chrome", kMapColour | kMapSphere1, "st_colour.jpg", "st_sphere8.jpg")}, {}},
        {"multi-map 2 and 0x20",
         {material("chrome", kMapColour | kMapSphere2, "st_colour.jpg", "st_sphere20.jpg")},
         {}},
        {"particle systems",
         {},
         {"pipe", "cloud1", "cloud2", "factorysmoke", "airbubble", "enginesmoke", "smoke", "other"}},
        {"every kind at once",
         {material("screen", kMapColour, "st_clip.AVI"),
          material("glass", kMapColour | kMapOpacity, "st_wall.jpg", "st_mask.jpg"),
          material("bumped", kMapColour | kMapNormal, "st_colour.jpg", "st_bump.jpg"),
          material("shiny", kMapColour | kMapSphere1, "st_wall.jpg", "st_sphere8.jpg"),
          material("chrome", kMapColour | kMapSphere2, "st_colour.jpg", "st_sphere20.jpg")},
         {"airbubble", "cloud1", "pipe", "enginesmoke"}},
    };
    for (const auto& c : cases) {
        const Holdings before = holdings();
        size_t firstRecords = 0;
        for (int round = 0; round < 3; ++round) {
            int loaded = 0;
            Holdings whileLoaded;
            loadPlayAndDestroy(sceneOf(c.materials, c.particles), &loaded, &whileLoaded);
            ASSERT_EQ(loaded, 1) << c.what;
            // Every picture was found (a missing one shows a box), and the scene
            // held something, or the comparisons below would prove nothing.
            for (const auto& box : win32test::takeMessageBoxes()) ADD_FAILURE() << c.what << ": box " << box.text;
            EXPECT_GT(whileLoaded.glTextures, before.glTextures) << c.what << ": " << describe(whileLoaded);
            const Holdings after = holdings();
            EXPECT_EQ(after.references, before.references)
                << c.what << ", round " << round << ": before " << describe(before) << "; after " << describe(after);
            EXPECT_EQ(after.glTextures, before.glTextures)
                << c.what << ", round " << round << ": before " << describe(before) << "; after " << describe(after);
            // Released records are taken up again by the next load of their key.
            if (round == 0) {
                firstRecords = after.records;
            } else {
                EXPECT_EQ(after.records, firstRecords) << c.what << ", round " << round;
            }
        }
        EXPECT_TRUE(glIsTexture(g_particleTexture->texture)) << c.what << ": the shared particle texture stays";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneTexturesTest, MaterialsGiveBackEachMapTheyLoaded) {
    // Materials made by hand: a multi-map material of flag 0x10 alone, which no
    // scene file gives (the reader makes an environment material of it), and the
    // fields of the two that hold a texture beside the colour map's.
    const Holdings before = holdings();
    GLuint made = 0;
    {
        MultiMapMaterial multi("bump");
        multi.mapFlags = kMapNormal;
        multi.map10Name = strdup("st_sphere8.jpg");
        multi.load();
        ASSERT_NE(multi.map10Texture, 0u);
        ASSERT_NE(multi.map10Texture, static_cast<GLuint>(-1));

        EnvMapMaterial env("chrome");
        env.mapFlags = kMapColour | kMapNormal;
        env.colourMapName = strdup("st_colour.jpg");
        env.normalMapName = strdup("st_bump.jpg");
        env.load();
        ASSERT_NE(env.normalMapTexture, 0u);
        ASSERT_NE(env.normalMapTexture, static_cast<GLuint>(-1));

        VideoTextureMaterial video("screen");
        video.colourMapName = strdup("st_clip.AVI");
        video.load();
        made = video.texture;
        ASSERT_TRUE(glIsTexture(made));
        for (const TextureRecord* r : g_textureManager.records)
            EXPECT_FALSE(r->refCount > 0 && r->id == made) << "the video's texture is its own, not the manager's";
    }
    EXPECT_FALSE(glIsTexture(made)) << "the video material deletes the texture it made";
    const Holdings after = holdings();
    EXPECT_EQ(after.references, before.references) << "before " << describe(before) << "; after " << describe(after);
    EXPECT_EQ(after.glTextures, before.glTextures) << "before " << describe(before) << "; after " << describe(after);
}
