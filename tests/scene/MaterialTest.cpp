// Materials' OpenGL state on a headless context, their loads through the texture
// manager, and the material library: ownership order, update in seconds, lookup.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ExtensionLoader.h"
#include "resources/TextureManager.h"
#include "scene/MaterialLibrary.h"
#include "scene/Track.h"
#include "tests/resources/DataFolder.h"
#include "tests/support/GlTest.h"

#ifndef GL_TEXTURE_CUBE_MAP_ARB
// Defined only when the GL headers lack it, so the helpers can disable and query cube mapping on
// any build.
#define GL_TEXTURE_CUBE_MAP_ARB 0x8513
#endif

namespace {

class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZZ_REQUIRE_GL();
        g_extensionLoader.load();
        // Every helper below switches units through this entry point. resetUnits runs in both
        // SetUp and TearDown, so each test starts and ends with texturing off on both units.
        ASSERT_NE(glActiveTextureARB, nullptr);
        resetUnits();
    }
    void TearDown() override { resetUnits(); }

    // Unit 1 is reset before unit 0, which leaves unit 0 active. The matrix mode goes back to
    // modelview, and the loop drains every queued GL error so later glGetError checks see only
    // what the test itself caused.
    static void resetUnits() {
        for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
            glActiveTextureARB(unit);
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_CUBE_MAP_ARB);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
        }
        glMatrixMode(GL_MODELVIEW);
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    // Each query helper makes its unit active as a side effect. A test that checks the active unit
    // must call activeUnit() before these, as the textured test does.
    static bool enabledOn(GLenum unit, GLenum cap) {
        glActiveTextureARB(unit);
        const bool on = glIsEnabled(cap) == GL_TRUE;
        return on;
    }
    static GLint activeUnit() {
        GLint unit = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &unit);
        return unit;
    }
    static GLint boundOn(GLenum unit) {
        glActiveTextureARB(unit);
        GLint id = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &id);
        return id;
    }
    static GLint envModeOn(GLenum unit) {
        glActiveTextureARB(unit);
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        return mode;
    }
    static void frontColour(GLenum which, GLfloat out[4]) { glGetMaterialfv(GL_FRONT, which, out); }
};

// Distinct non-zero texture names that no material owns, so that binding the
// wrong map of a material shows. Freed with the object.
struct TextureNames {
    // The ids are generated but no material loads them, so an unexpected binding shows up as a
    // wrong id. The destructor deletes all of them together.
    explicit TextureNames(int n) : ids(static_cast<size_t>(n)) { glGenTextures(n, ids.data()); }
    ~TextureNames() { glDeleteTextures(static_cast<GLsizei>(ids.size()), ids.data()); }
    GLuint operator[](int i) const { return ids[static_cast<size_t>(i)]; }
    std::vector<GLuint> ids;
};

// The cache key the texture manager holds for a live texture id ("" if none).
std::string keyOf(GLuint id) {
    // Only records with a positive refCount match, so an id whose texture was released maps to "".
    for (const TextureRecord* r : g_textureManager.records)
        if (r->id == id && r->refCount > 0) return r->name;
    return "";
}

// Both keys carry the same value at frames 0 and 30, so the prepared track yields that value at
// either end.
FloatTrack* constantTrack(float value) {
    auto* track = new FloatTrack;
    track->addKey(new FloatKey(0, value, 0, 0, 0, 0, 0));
    track->addKey(new FloatKey(30, value, 0, 0, 0, 0, 0));
    track->prepare();
    return track;
}

}  // namespace

TEST_F(MaterialTest, PlainMaterialColoursAndShininess) {
    // GL_SHININESS read as an integer is shininess times 128: 0.5 gives 64, 0.25 gives 32, 0 gives
    // 0 and 1 gives 128.
    const struct { float shininess; GLint expected; } cases[] = {{0.5f, 64}, {0.25f, 32}, {0.0f, 0}, {1.0f, 128}};
    for (const auto& c : cases) {
        Material m("plain");
        m.load();
        m.opacity = 0.75f;
        m.diffuse[0] = 0.1f, m.diffuse[1] = 0.2f, m.diffuse[2] = 0.3f;
        m.specular[0] = 0.4f, m.specular[1] = 0.5f, m.specular[2] = 0.6f;
        m.shininess = c.shininess;
        // Unit 1 has 2D texturing switched on before apply, so the later checks show that apply
        // turns it off on both units.
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glEnable(GL_TEXTURE_2D);
        m.apply(0);
        GLint shininess = -1;
        glGetMaterialiv(GL_FRONT, GL_SHININESS, &shininess);
        EXPECT_EQ(shininess, c.expected) << "shininess " << c.shininess;
        GLfloat a[4], d[4], s[4], e[4];
        frontColour(GL_AMBIENT, a);
        frontColour(GL_DIFFUSE, d);
        frontColour(GL_SPECULAR, s);
        frontColour(GL_EMISSION, e);
        // Ambient red is 0 while ambient and diffuse alpha carry the opacity, 0.75. Specular and
        // emission alpha stay at 1.
        EXPECT_EQ(a[0], 0.0f);
        EXPECT_EQ(a[3], 0.75f);
        EXPECT_FLOAT_EQ(d[2], 0.3f);
        EXPECT_EQ(d[3], 0.75f);
        EXPECT_FLOAT_EQ(s[0], 0.4f);
        EXPECT_EQ(s[3], 1.0f);
        EXPECT_EQ(e[3], 1.0f);
        EXPECT_FALSE(enabledOn(GL_TEXTURE1_ARB, GL_TEXTURE_2D));
        EXPECT_FALSE(enabledOn(GL_TEXTURE0_ARB, GL_TEXTURE_2D));
        EXPECT_EQ(m.renderState.depthTest, 1);
        EXPECT_EQ(m.renderState.blendDst, static_cast<GLenum>(GL_ONE));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MaterialTest, TexturedMaterialLoadsAndBindsItsColourMap) {
    testdata::DataFolder folder;
    folder.putJpeg("textures/wall.jpg", testjpeg::solidPicture(16, 16, {200, 100, 50}));
    folder.putJpeg("textures/mask.jpg", testjpeg::solidPicture(16, 16, {128, 128, 128}));
    g_textureManager.addSearchPath("textures");

    TexturedMaterial plain("wall");
    plain.colourMapName = strdup("wall.jpg");
    // wall.jpg is found through the "textures" search path added above, so load gets a real
    // texture id, neither 0 nor all ones.
    plain.load();
    EXPECT_NE(plain.texture, 0u);
    EXPECT_NE(plain.texture, static_cast<GLuint>(-1));
    EXPECT_EQ(plain.transparent, 0);
    EXPECT_EQ(plain.renderState.flags, 2);

    TexturedMaterial masked("masked");
    masked.colourMapName = strdup("wall.jpg");
    masked.opacityMapName = strdup("mask.jpg");
    masked.opacity = 1.0f;
    masked.load();
    EXPECT_EQ(masked.transparent, 1) << "an opacity map makes the material transparent at opacity 1";
    EXPECT_EQ(masked.renderState.blend, 1);

    TexturedMaterial none("none");
    // With no colour map name set, load leaves the texture at 0.
    none.load();
    EXPECT_EQ(none.texture, 0u);

    // Texture generation on S is switched on so the check shows apply turning it off. After apply,
    // unit 0 stays active with the map bound in GL_MODULATE mode, and the diffuse colour has red 1
    // and alpha equal to the 0.5 opacity.
    glEnable(GL_TEXTURE_GEN_S);
    plain.opacity = 0.5f;
    plain.apply(0);
    EXPECT_EQ(activeUnit(), GL_TEXTURE0_ARB);
    EXPECT_EQ(static_cast<GLuint>(boundOn(GL_TEXTURE0_ARB)), plain.texture);
    EXPECT_TRUE(enabledOn(GL_TEXTURE0_ARB, GL_TEXTURE_2D));
    EXPECT_FALSE(enabledOn(GL_TEXTURE0_ARB, GL_TEXTURE_GEN_S));
    EXPECT_EQ(envModeOn(GL_TEXTURE0_ARB), GL_MODULATE);
    GLfloat d[4];
    frontColour(GL_DIFFUSE, d);
    EXPECT_EQ(d[0], 1.0f);
    EXPECT_EQ(d[3], 0.5f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MaterialTest, EnvMapPassZeroSwitchesTheEnvironmentOnWithoutGlErrors) {
    EnvMapMaterial m("chrome");
    // load copies mapFlags into renderState.flags unchanged, as the next checks show.
    m.mapFlags = 0x12;
    m.load();  // no names: nothing is loaded
    EXPECT_EQ(m.kind, kMaterialEnvironment);
    EXPECT_EQ(m.renderState.flags, 0x12);
    EXPECT_EQ(m.texture, 0u);
    // These ids come straight from GL rather than the manager, so an exchange between the normal
    // map and the colour map shows in the binding checks.
    const TextureNames names(2);
    m.texture = names[0];
    m.normalMapTexture = names[1];
    m.apply(0);
    EXPECT_EQ(static_cast<GLuint>(boundOn(GL_TEXTURE0_ARB)), m.normalMapTexture) << "pass 0 binds the normal map";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "missing extensions are skipped";
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    GLfloat tm[16];
    glGetFloatv(GL_TEXTURE_MATRIX, tm);
    // Pass 0 leaves unit 0's texture matrix scaled by 16, 8 and 1, and the matrix mode back at
    // modelview. Cube mapping on unit 1 is checked only where the driver lists the extension.
    EXPECT_EQ(tm[0], 16.0f);
    EXPECT_EQ(tm[5], 8.0f);
    EXPECT_EQ(tm[10], 1.0f);
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (std::strstr(ext, "GL_ARB_texture_cube_map")) {
        EXPECT_TRUE(enabledOn(GL_TEXTURE1_ARB, GL_TEXTURE_CUBE_MAP_ARB));
    }

    // Pass 1 binds the colour map, turns cube mapping off on unit 1, and scales unit 0's texture
    // matrix by 2 and 1 instead.
    m.apply(1);
    EXPECT_EQ(static_cast<GLuint>(boundOn(GL_TEXTURE0_ARB)), m.texture) << "pass 1 binds the colour map";
    EXPECT_FALSE(enabledOn(GL_TEXTURE1_ARB, GL_TEXTURE_CUBE_MAP_ARB));
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glGetFloatv(GL_TEXTURE_MATRIX, tm);
    EXPECT_EQ(tm[0], 2.0f);
    EXPECT_EQ(tm[5], 1.0f);
    m.apply(7);
    EXPECT_EQ(static_cast<GLuint>(boundOn(GL_TEXTURE0_ARB)), m.texture) << "any other pass changes nothing";
    m.texture = 0;  // not the manager's: nothing to hand back
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MaterialTest, EnvMapFinishLeavesNothingForLaterDrawing) {
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const bool cubeMaps = std::strstr(ext, "GL_ARB_texture_cube_map") != nullptr;
    // Each unit is made active before apply in turn, so the test shows finish returning to unit 0
    // whichever unit was active first.
    for (GLenum before : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB}) {
        SCOPED_TRACE(before == GL_TEXTURE0_ARB ? "unit 0 active before" : "unit 1 active before");
        resetUnits();
        EnvMapMaterial m("chrome");
        m.mapFlags = 0x12;
        m.load();
        glActiveTextureARB(before);
        m.apply(0);
        if (cubeMaps) {
            EXPECT_TRUE(enabledOn(GL_TEXTURE1_ARB, GL_TEXTURE_CUBE_MAP_ARB));
        }
        glActiveTextureARB(GL_TEXTURE0_ARB);
        GLfloat tm[16];
        glGetFloatv(GL_TEXTURE_MATRIX, tm);
        EXPECT_EQ(tm[0], 16.0f) << "the group itself draws with the scaled matrix";
        glActiveTextureARB(GL_TEXTURE0_ARB);  // as drawing may leave it

        m.finish();
        EXPECT_EQ(activeUnit(), GL_TEXTURE0_ARB) << "the pass ends on unit 0, whatever was active before it";
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        for (GLenum unit : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB}) {
            EXPECT_FALSE(enabledOn(unit, GL_TEXTURE_CUBE_MAP_ARB)) << "unit " << unit - GL_TEXTURE0_ARB;
            glGetFloatv(GL_TEXTURE_MATRIX, tm);
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(tm[i], (i % 5 == 0) ? 1.0f : 0.0f) << "unit " << unit - GL_TEXTURE0_ARB << " [" << i << "]";
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(MaterialTest, MultiMapApplyFollowsTheMapFlags) {
    // Which of the material's maps a unit shows.
    enum Map { kNone, kColour, kMap8, kMap20 };
    // Each row gives the flags and the expected results of apply(0). These are the active unit,
    // texture generation on S on unit 0, 2D texturing and its environment mode on unit 1, and
    // which map each unit binds.
    struct Case {
        uint16_t flags;
        GLint activeAfter;
        bool texGenUnit0;
        bool unit1Texture;
        GLint unit1Env;
        Map unit0, unit1;
    };
    const Case cases[] = {
        {0x08, GL_TEXTURE0_ARB, true, false, 0, kMap8, kNone},
        {0x20, GL_TEXTURE0_ARB, true, false, 0, kMap20, kNone},
        {0x0A, GL_TEXTURE1_ARB, false, true, GL_ADD, kColour, kMap8},
        {0x22, GL_TEXTURE1_ARB, false, true, GL_MODULATE, kColour, kMap20},
        {0x2A, GL_TEXTURE1_ARB, false, true, GL_ADD, kColour, kMap8},  // 2 and 8 before 2 and 0x20
        {0x0C, GL_TEXTURE0_ARB, false, false, 0, kColour, kNone},       // 4 and 8 without 2: the colour map
        {0x10, GL_TEXTURE0_ARB, false, false, 0, kColour, kNone},       // the 0x10 map is not applied
    };
    const TextureNames names(5);
    for (const Case& c : cases) {
        resetUnits();
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glBindTexture(GL_TEXTURE_2D, names[4]);  // a stale binding a unit-1 map must replace
        glActiveTextureARB(GL_TEXTURE0_ARB);
        MultiMapMaterial m("multi");
        m.mapFlags = c.flags;
        m.load();  // no names: nothing is loaded
        m.texture = names[0];
        m.map8Texture = names[1];
        m.map20Texture = names[2];
        m.map10Texture = names[3];
        // idOf turns a Map into an id, with kNone standing for names[4]. A row where unit 1 shows
        // no map therefore expects unit 1 to keep the stale binding made above.
        const GLuint idOf[] = {names[4], names[0], names[1], names[2]};
        m.apply(0);
        EXPECT_EQ(activeUnit(), c.activeAfter) << "flags " << c.flags;
        EXPECT_EQ(enabledOn(GL_TEXTURE0_ARB, GL_TEXTURE_GEN_S), c.texGenUnit0) << "flags " << c.flags;
        EXPECT_TRUE(enabledOn(GL_TEXTURE0_ARB, GL_TEXTURE_2D)) << "flags " << c.flags;
        EXPECT_EQ(static_cast<GLuint>(boundOn(GL_TEXTURE0_ARB)), idOf[c.unit0]) << "flags " << c.flags;
        EXPECT_EQ(static_cast<GLuint>(boundOn(GL_TEXTURE1_ARB)), idOf[c.unit1]) << "flags " << c.flags;
        m.texture = 0;  // not the manager's: nothing to hand back
        // Unit 0's environment mode is checked only when unit 1 is unused. When unit 1 is in use,
        // the row's own mode for unit 1 is checked instead.
        if (!c.unit1Texture) {
            EXPECT_EQ(envModeOn(GL_TEXTURE0_ARB), GL_MODULATE) << "flags " << c.flags;
        }
        EXPECT_EQ(enabledOn(GL_TEXTURE1_ARB, GL_TEXTURE_2D), c.unit1Texture) << "flags " << c.flags;
        if (c.unit1Texture) {
            EXPECT_EQ(envModeOn(GL_TEXTURE1_ARB), c.unit1Env) << "flags " << c.flags;
            EXPECT_TRUE(enabledOn(GL_TEXTURE1_ARB, GL_TEXTURE_GEN_T)) << "flags " << c.flags;
        }
        GLfloat s[4];
        frontColour(GL_SPECULAR, s);
        // The specular alpha carries the material's opacity.
        EXPECT_EQ(s[3], m.opacity);
    }
    MultiMapMaterial sphere("sphere");
    sphere.mapFlags = 0x08;
    sphere.load();
    // With flags 0x08 alone, load records GL_ADD as the environment mode and switches on texture
    // generation on S in the render state.
    EXPECT_EQ(sphere.renderState.envMode, static_cast<GLenum>(GL_ADD));
    EXPECT_EQ(sphere.renderState.texGenS, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MaterialTest, MapLoadsPutEachPictureInItsField) {
    testdata::DataFolder folder;
    for (const char* name : {"mm_colour.jpg", "mm_sphere8.jpg", "mm_sphere20.jpg", "mm_bump.jpg", "mm_height.jpg"})
        folder.putJpeg(std::string("textures/") + name, testjpeg::solidPicture(16, 16, {90, 160, 30}));
    g_textureManager.addSearchPath("textures");
    // Every map name is set whatever the flags, so each case shows which of them load picks for
    // its flags. A map it skips yields "" from keyOf.
    auto named = [](MultiMapMaterial& m, uint16_t flags) {
        m.mapFlags = flags;
        m.colourMapName = strdup("mm_colour.jpg");
        m.map8Name = strdup("mm_sphere8.jpg");
        m.map20Name = strdup("mm_sphere20.jpg");
        m.map10Name = strdup("mm_bump.jpg");
        m.load();
    };
    const struct {
        uint16_t flags;
        const char *colour, *map8, *map20, *map10;
        bool idIsColour;  // the render state's texture id: the colour map, else the single map
    } cases[] = {
        {0x08, "", "mm_sphere8.jpg", "", "", false},
        {0x20, "", "", "mm_sphere20.jpg", "", false},
        {0x10, "", "", "", "mm_bump.jpg", false},
        {0x0A, "mm_colour.jpg", "mm_sphere8.jpg", "", "", true},
        {0x22, "mm_colour.jpg", "", "mm_sphere20.jpg", "", true},
    };
    for (const auto& c : cases) {
        MultiMapMaterial m("multi");
        named(m, c.flags);
        EXPECT_EQ(keyOf(m.texture), c.colour) << "flags " << c.flags;
        EXPECT_EQ(keyOf(m.map8Texture), c.map8) << "flags " << c.flags;
        EXPECT_EQ(keyOf(m.map20Texture), c.map20) << "flags " << c.flags;
        EXPECT_EQ(keyOf(m.map10Texture), c.map10) << "flags " << c.flags;
        // In cases without a colour map, the render state keeps the one map that was loaded,
        // picked here by flags.
        const GLuint single = c.flags == 0x08 ? m.map8Texture : c.flags == 0x20 ? m.map20Texture : m.map10Texture;
        EXPECT_EQ(m.renderState.textureId, c.idIsColour ? m.texture : single) << "flags " << c.flags;
    }

    EnvMapMaterial env("chrome");
    env.mapFlags = 0x12;
    env.colourMapName = strdup("mm_colour.jpg");
    env.normalMapName = strdup("mm_height.jpg");
    env.load();
    EXPECT_EQ(keyOf(env.texture), "mm_colour.jpg");
    EXPECT_EQ(keyOf(env.normalMapTexture), "mm_height.jpg");
    EXPECT_NE(env.texture, env.normalMapTexture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MaterialTest, LibraryOwnsLoadsAndUpdatesInSeconds) {
    MaterialLibrary library;
    // An empty library finds nothing, and add returns 1 for each material while keeping them in
    // the order they were added.
    EXPECT_EQ(library.findByName("anything"), nullptr);
    auto* screen = new Material("screen");
    auto* textured = new TexturedMaterial("Screen");
    auto* other = new Material("other");
    EXPECT_EQ(library.add(screen), 1);
    EXPECT_EQ(library.add(textured), 1);
    EXPECT_EQ(library.add(other), 1);
    ASSERT_EQ(library.materials.size(), 3u);
    EXPECT_EQ(library.materials[0], screen);
    EXPECT_EQ(library.materials[2], other);
    EXPECT_EQ(screen->renderState.depthTest, 1) << "add runs the load";

    // "screen" and "Screen" differ only in case, so the case-insensitive lookup returns the one
    // added first.
    EXPECT_EQ(library.findByName("SCREEN"), screen) << "case-insensitive, first of two";
    EXPECT_EQ(library.findByName("OTHER"), other);
    EXPECT_EQ(library.findByName("missing"), nullptr);

    // Keys at frames 0 and 300 (10 s at 30 frames a second).
    auto* ramp = new FloatTrack;
    // The ramp runs from 0 at frame 0 to 1 at frame 300. update takes seconds, so 10.0 reaches
    // frame 300 and gives opacity 1, while 0.0 gives 0.
    ramp->addKey(new FloatKey(0, 0.0f, 0, 0, 0, 0, 0));
    ramp->addKey(new FloatKey(300, 1.0f, 0, 0, 0, 0, 0));
    ramp->prepare();
    other->opacityTrack = ramp;
    textured->opacityTrack = constantTrack(0.4f);
    screen->opacity = 0.9f;
    library.update(10.0f);
    EXPECT_FLOAT_EQ(other->opacity, 1.0f) << "10 seconds are frame 300";
    EXPECT_FLOAT_EQ(textured->opacity, 0.4f);
    EXPECT_EQ(screen->opacity, 0.9f) << "without a track the opacity stays";
    library.update(0.0f);
    EXPECT_FLOAT_EQ(other->opacity, 0.0f);
}

TEST_F(MaterialTest, LibraryStateSendsOnlyDifferences) {
    MaterialLibrary library;
    // init returns 1 and leaves depth testing on and blending off.
    EXPECT_EQ(library.init(), 1);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // The wanted state starts from setDefaults and changes five fields: blend, 2D texturing,
    // generation on S, sphere-map mode and GL_LEQUAL.
    MaterialRenderState wanted;
    wanted.setDefaults();
    wanted.blend = 1;
    wanted.texture2D = 1;
    wanted.texGenS = 1;
    wanted.texGenMode = GL_SPHERE_MAP;
    wanted.depthFunc = GL_LEQUAL;
    library.applyState(&wanted);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    GLint mode = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(mode, GL_SPHERE_MAP);
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LEQUAL);
    // The cache records what was sent, and later calls compare against it.
    EXPECT_EQ(library.cachedState.texGenMode, static_cast<GLenum>(GL_SPHERE_MAP));

    // Equal to the cache: nothing is sent, even where OpenGL was changed behind it.
    glDisable(GL_BLEND);
    // The wanted state equals the cache, so applyState sends nothing and blending stays off even
    // though OpenGL itself was changed.
    library.applyState(&wanted);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    wanted.texture2D = 0;
    wanted.depthTest = 0;
    // Only the two fields that changed are sent, and both capabilities end up disabled.
    library.applyState(&wanted);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // init runs again, and generation on S is then switched off directly so it is left disabled
    // for later tests.
    library.init();
    glDisable(GL_TEXTURE_GEN_S);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
