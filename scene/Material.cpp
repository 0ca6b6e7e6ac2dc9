// Plain, textured, environment-mapped and multi-map materials.
#include "scene/Material.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/ExtensionLoader.h"
#include "resources/TextureManager.h"
#include "scene/Track.h"

#ifndef GL_TEXTURE_CUBE_MAP_ARB
#define GL_TEXTURE_CUBE_MAP_ARB 0x8513
#endif
#ifndef GL_REFLECTION_MAP_ARB
#define GL_REFLECTION_MAP_ARB 0x8512
#endif
#ifndef GL_REGISTER_COMBINERS_NV
#define GL_REGISTER_COMBINERS_NV 0x8522
#endif
#ifndef GL_COMPRESSED_RGB_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGB_S3TC_DXT1_EXT 0x83F0
#endif
#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#endif

namespace {

char* copyName(const char* name) { return name ? strdup(name) : nullptr; }

// Whether the current context lists extension `name` (a whole word of the list).
bool contextHasExtension(const char* name) {
    // glGetString reads the extension list of the current context, so a context must be current; a
    // null list gives false.
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list) return false;
    const size_t length = std::strlen(name);
    // strstr can find the name inside a longer entry, so each hit needs a space or the list's edge
    // on both sides, and the search resumes past it. A name that appears only as the prefix of a
    // longer extension name gives false.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

bool hasCubeMaps() {
    // Either the ARB or the EXT form of the cube-map extension counts.
    return contextHasExtension("GL_ARB_texture_cube_map") || contextHasExtension("GL_EXT_texture_cube_map");
}

bool hasRegisterCombiners() { return contextHasExtension("GL_NV_register_combiners"); }

void setFrontColour(GLenum which, float r, float g, float b, float a) {
    const GLfloat colour[4] = {r, g, b, a};
    // Only front faces receive the colour; back-face material colours are not touched here.
    glMaterialfv(GL_FRONT, which, colour);
}

// A map without a name loads nothing and binds id 0, as a material without a
// colour map does.
GLuint loadTexture(const char* name, bool mipmaps, int internalFormat) {
    return name ? g_textureManager.load(name, mipmaps, internalFormat) : 0;
}

// Gives back the reference a load took; 0 took none, and -1 (a failed load)
// names no record, so the manager ignores it.
void releaseTexture(GLuint& id) {
    if (id != 0) g_textureManager.release(id);
    id = 0;
}

}  // namespace

void materialActiveTexture(GLenum unit) {
    // With a null entry point the call is dropped, so every unit switch in this file becomes a
    // no-op and all texture state lands on the unit that is already active.
    if (glActiveTextureARB) glActiveTextureARB(unit);
}

void materialBindTexture(GLuint texture) {
    // Unit 1 goes off first because a multi-map material can leave a sphere map enabled on unit 1
    // with unit 1 active. Ending on unit 0 restores the active unit that the calls after it
    // expect.
    materialActiveTexture(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    materialActiveTexture(GL_TEXTURE0_ARB);
    // Generation goes off on unit 0 so the mesh's own texture coordinates reach the colour map
    // after a sphere-mapped material.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

GLint materialShininess(float shininess) {
    // Ties go to even under the default rounding mode: 0.25 gives 32 and 0.5 gives 64.
    const float value = std::nearbyint(shininess * 128.0f);
    // The negated test also catches NaN, so NaN or a value outside the int range gives 0 rather
    // than a conversion with no defined result.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return static_cast<GLint>(value);
}

int MaterialRenderState::setDefaults() {
    blend = 0;
    texture2D = 0;
    texGenS = 0;
    texGenT = 0;
    depthTest = 1;
    cullFace = 1;
    // Once blending is enabled, SRC_ALPHA with ONE adds the incoming colour, weighted by its
    // alpha, to what is already drawn.
    blendSrc = GL_SRC_ALPHA;
    blendDst = GL_ONE;
    depthFunc = GL_LESS;
    envMode = GL_MODULATE;
    cullMode = GL_BACK;
    textureUnit = GL_TEXTURE0_ARB;
    texGenMode = GL_REFLECTION_MAP_ARB;
    shadeModel = GL_SMOOTH;
    textureUnit2 = GL_TEXTURE0_ARB;
    textureId = 0;
    flags = 0;
    return 1;
}

// --- Material -------------------------------------------------------------

Material::Material(const char* name) : kind(kMaterialPlain), name(copyName(name)) {}

Material::~Material() {
    // name came from strdup, so it is freed with free, not delete.
    std::free(name);
    delete opacityTrack;
}

void Material::applyEmissionAndShininess() const {
    setFrontColour(GL_EMISSION, 0.0f, 0.0f, 0.0f, 1.0f);
    glMateriali(GL_FRONT, GL_SHININESS, materialShininess(shininess));
}

void Material::updateOpacity(const float* seconds) {
    // The track is keyed by frame at 30 per second, so 2 seconds evaluates frame 60. A material
    // without a track keeps its loaded opacity.
    if (opacityTrack) opacityTrack->evaluate(&opacity, *seconds * 30.0f);
}

int Material::apply(int /*pass*/) {
    // Texturing goes off on both units so a plain material draws untextured after a textured one;
    // unit 0 is left active.
    materialActiveTexture(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    materialActiveTexture(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_2D);
    // Under fixed-function lighting the lit alpha comes from the diffuse alpha, so opacity is what
    // makes the face see-through. The black ambient means the lights' ambient terms add nothing.
    setFrontColour(GL_AMBIENT, 0.0f, 0.0f, 0.0f, opacity);
    setFrontColour(GL_DIFFUSE, diffuse[0], diffuse[1], diffuse[2], opacity);
    setFrontColour(GL_SPECULAR, specular[0], specular[1], specular[2], 1.0f);
    applyEmissionAndShininess();
    return 1;
}

int Material::load() {
    renderState.setDefaults();
    return 1;
}

int Material::update(const float* seconds) {
    updateOpacity(seconds);
    return 1;
}

// --- TexturedMaterial -----------------------------------------------------

TexturedMaterial::TexturedMaterial(const char* name) : Material(name) { kind = kMaterialTextured; }

TexturedMaterial::~TexturedMaterial() {
    std::free(colourMapName);
    std::free(opacityMapName);
    if (texture != 0) g_textureManager.release(texture);
}

int TexturedMaterial::apply(int /*pass*/) {
    materialBindTexture(texture);
    setFrontColour(GL_AMBIENT, 0.0f, 0.0f, 0.0f, opacity);
    // A white diffuse lets GL_MODULATE show the texture's own colours, scaled only by the
    // lighting.
    setFrontColour(GL_DIFFUSE, 1.0f, 1.0f, 1.0f, opacity);
    setFrontColour(GL_SPECULAR, specular[0], specular[1], specular[2], 1.0f);
    applyEmissionAndShininess();
    return 1;
}

int TexturedMaterial::load() {
    renderState.setDefaults();
    // Without a colour map the render state keeps its defaults and texture stays 0, so apply binds
    // id 0.
    if (!colourMapName) return 1;
    if (opacityMapName) {
        // The colour and opacity maps combine into one RGBA texture without mipmaps. The material
        // is marked transparent and the render state asks for blending.
        texture = g_textureManager.loadWithOpacity(colourMapName, opacityMapName, false, GL_RGBA);
        transparent = 1;
        renderState.texture2D = 1;
        renderState.blend = 1;
        renderState.flags = 0;
    } else {
        // Without an opacity map the colour map loads with mipmaps as DXT1-compressed RGB. flags
        // becomes 2, the value of kMapColour.
        texture = loadTexture(colourMapName, true, GL_COMPRESSED_RGB_S3TC_DXT1_EXT);
        renderState.texture2D = 1;
        renderState.flags = 2;
    }
    return 1;
}

// Makes the same texture choices as load, except that the colour-only path asks for GL_RGBA rather
// than a compressed format.
int TexturedMaterial::loadTextures() {
    if (!colourMapName) return 1;
    if (opacityMapName) {
        texture = g_textureManager.loadWithOpacity(colourMapName, opacityMapName, false, GL_RGBA);
        transparent = 1;
    } else {
        texture = loadTexture(colourMapName, true, GL_RGBA);
    }
    return 1;
}

// --- EnvMapMaterial -------------------------------------------------------

EnvMapMaterial::EnvMapMaterial(const char* name) : TexturedMaterial(name) { kind = kMaterialEnvironment; }

EnvMapMaterial::~EnvMapMaterial() {
    std::free(normalMapName);
    // releaseTexture zeroes the id. texture itself is handed back afterwards by the
    // TexturedMaterial destructor.
    releaseTexture(normalMapTexture);
}

void EnvMapMaterial::decideCapabilities() {
    // Both checks read the current context's extension list; the answers are kept for the
    // material's life.
    cubeMaps_ = hasCubeMaps();
    registerCombiners_ = hasRegisterCombiners();
    capabilitiesKnown_ = true;
}

int EnvMapMaterial::apply(int pass) {
    // A material applied without ever being loaded probes here, once.
    if (!capabilitiesKnown_) decideCapabilities();
    if (pass == 0) {
        materialActiveTexture(GL_TEXTURE1_ARB);
        // Pass 0 sets up both units: the cube map on unit 1, the normal map bound on unit 0, then
        // the register combiners when present.
        if (cubeMaps_) glEnable(GL_TEXTURE_CUBE_MAP_ARB);
        materialActiveTexture(GL_TEXTURE0_ARB);
        glBindTexture(GL_TEXTURE_2D, normalMapTexture);
        if (registerCombiners_) glEnable(GL_REGISTER_COMBINERS_NV);
        // GL_TEXTURE mode acts on the active unit's matrix, here unit 0, so the normal map repeats
        // 16 times across s and 8 times across t.
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(16.0f, 8.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
    } else if (pass == 1) {
        materialActiveTexture(GL_TEXTURE1_ARB);
        if (cubeMaps_) glDisable(GL_TEXTURE_CUBE_MAP_ARB);
        materialActiveTexture(GL_TEXTURE0_ARB);
        // Pass 1 rebinds unit 0 to the colour texture, repeated twice across s, and switches off
        // the cube map and combiners that pass 0 switched on.
        glBindTexture(GL_TEXTURE_2D, texture);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(2.0f, 1.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        if (registerCombiners_) glDisable(GL_REGISTER_COMBINERS_NV);
    }
    return 1;
}

void EnvMapMaterial::finish() {
    if (!capabilitiesKnown_) decideCapabilities();
    // Matrix mode is set before the unit switches so each glLoadIdentity resets that unit's
    // texture matrix: unit 1 first, then unit 0, which stays active.
    glMatrixMode(GL_TEXTURE);
    materialActiveTexture(GL_TEXTURE1_ARB);
    if (cubeMaps_) glDisable(GL_TEXTURE_CUBE_MAP_ARB);
    glLoadIdentity();
    materialActiveTexture(GL_TEXTURE0_ARB);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    if (registerCombiners_) glDisable(GL_REGISTER_COMBINERS_NV);
}

int EnvMapMaterial::load() {
    // The probe runs on every load, so load needs a current context.
    decideCapabilities();
    renderState.setDefaults();
    renderState.flags = mapFlags;
    // Textures load only when both the colour and normal bits are set: mapFlags 0x12 loads both
    // maps, while 0x02 alone loads nothing and leaves texture at 0.
    if ((mapFlags & kMapColour) && (mapFlags & kMapNormal)) {
        texture = loadTexture(colourMapName, false, GL_RGB);
        // Without a normal-map name, normalMapTexture stays 0.
        if (normalMapName) normalMapTexture = g_textureManager.loadNormalMap(normalMapName, 1.0f);
    }
    return 1;
}

// --- MultiMapMaterial -----------------------------------------------------

MultiMapMaterial::MultiMapMaterial(const char* name) : TexturedMaterial(name) { kind = kMaterialTextured; }

MultiMapMaterial::~MultiMapMaterial() {
    std::free(map8Name);
    std::free(map10Name);
    std::free(map20Name);
    // Each release zeroes its id; texture is left for the TexturedMaterial destructor.
    releaseTexture(map8Texture);
    releaseTexture(map10Texture);
    releaseTexture(map20Texture);
}

namespace {

// Sphere-mapped texture on the active unit.
void applySphereMap(GLuint id, GLint envMode) {
    // Sphere-map generation replaces the mesh's s and t coordinates on the active unit.
    glBindTexture(GL_TEXTURE_2D, id);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
}

}  // namespace

int MultiMapMaterial::apply(int /*pass*/) {
    materialActiveTexture(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    materialActiveTexture(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    // The lit colour is white, carrying opacity as alpha, so the bound maps set the colour. Here
    // the specular alpha carries opacity too.
    setFrontColour(GL_AMBIENT_AND_DIFFUSE, 1.0f, 1.0f, 1.0f, opacity);
    setFrontColour(GL_SPECULAR, specular[0], specular[1], specular[2], opacity);
    applyEmissionAndShininess();

    const bool colour = (mapFlags & kMapColour) != 0;
    // The comparisons are exact: 0x08 or 0x20 on its own takes a single sphere-map branch, and any
    // extra bit moves the value to a later branch. For example, 0x0A (colour and sphere 1)
    // modulates the colour on unit 0 and adds map 8 on unit 1; 0x22 modulates map 20 on unit 1.
    if (mapFlags == kMapSphere1) {
        applySphereMap(map8Texture, GL_MODULATE);
    } else if (mapFlags == kMapSphere2) {
        applySphereMap(map20Texture, GL_MODULATE);
    } else if (colour && (mapFlags & kMapSphere1)) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        materialActiveTexture(GL_TEXTURE1_ARB);  // stays the active unit
        applySphereMap(map8Texture, GL_ADD);
    } else if (colour && (mapFlags & kMapSphere2)) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        materialActiveTexture(GL_TEXTURE1_ARB);
        applySphereMap(map20Texture, GL_MODULATE);
    } else {
        // Every other combination ends here: for example 0x0C (opacity and sphere 1, no colour)
        // binds texture alone on unit 0, with generation already off.
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    return 1;
}

int MultiMapMaterial::load() {
    renderState.setDefaults();
    renderState.flags = mapFlags;
    // All the compressed loads below use the RGBA DXT1 format.
    const int format = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    const bool colour = (mapFlags & kMapColour) != 0;
    // A lone sphere bit loads only that map and records sphere generation in the render state.
    // envMode is GL_ADD for map 8 and GL_MODULATE for map 20.
    if (mapFlags == kMapSphere1 || mapFlags == kMapSphere2) {
        const bool first = mapFlags == kMapSphere1;
        GLuint& target = first ? map8Texture : map20Texture;
        target = loadTexture(first ? map8Name : map20Name, false, format);
        renderState.textureId = target;
        renderState.texGenMode = GL_SPHERE_MAP;
        renderState.texture2D = 1;
        renderState.texGenS = 1;
        renderState.texGenT = 1;
        renderState.envMode = first ? GL_ADD : GL_MODULATE;
    } else if (mapFlags == kMapNormal) {
        // The normal bit alone (0x10) loads map 10 as uncompressed RGBA.
        map10Texture = loadTexture(map10Name, false, GL_RGBA);
        renderState.textureId = map10Texture;
        renderState.texture2D = 1;
        renderState.envMode = GL_MODULATE;
    } else if (colour && (mapFlags & (kMapSphere1 | kMapSphere2))) {
        texture = loadTexture(colourMapName, false, format);
        if (mapFlags & kMapSphere1)
            map8Texture = loadTexture(map8Name, false, format);
        else
            map20Texture = loadTexture(map20Name, false, format);
        renderState.textureId = texture;
        renderState.texture2D = 1;
        renderState.envMode = GL_MODULATE;
    }
    // Other combinations, such as colour alone (0x02), load nothing.
    return 1;
}

// --- ProceduralTextureMaterial --------------------------------------------

ProceduralTextureMaterial::ProceduralTextureMaterial(const char* name) : TexturedMaterial(name) {
    kind = kMaterialProcedural;
}
