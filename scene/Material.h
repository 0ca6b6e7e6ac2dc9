// Scene materials: surface colours, texture maps and an optional opacity track,
// and the OpenGL state they set for the triangle groups that use them. The
// scene-file reader picks the class from the map flags; the scene's
// MaterialLibrary owns and loads them, updates them in seconds every frame.
#pragma once

#include <cstdint>

#include "core/GlApi.h"

class FloatTrack;

// Set by the constructors; nothing branches on it.
enum MaterialKind : int {
    kMaterialPlain = 0,
    kMaterialTextured = 1,       // TexturedMaterial and MultiMapMaterial
    kMaterialProcedural = 3,     // texture made at run time
    kMaterialEnvironment = 4,
};

// Map flags of a scene-file material (16 bits).
constexpr uint16_t kMapColour = 0x02;
constexpr uint16_t kMapOpacity = 0x04;
constexpr uint16_t kMapSphere1 = 0x08;
constexpr uint16_t kMapNormal = 0x10;
constexpr uint16_t kMapSphere2 = 0x20;

class MaterialRenderStateBase {
public:
    virtual ~MaterialRenderStateBase() = default;
    virtual int setDefaults() = 0;
};

// A raster-state record; filled by a material's load, compared and forced by the
// library's cached copy.
class MaterialRenderState : public MaterialRenderStateBase {
public:
    // Returns 1.
    int setDefaults() override;

    int blend = 0;
    int texture2D = 0;
    int texGenS = 0;
    int texGenT = 0;
    int depthTest = 0;
    int cullFace = 0;
    GLenum blendSrc = 0;
    GLenum blendDst = 0;
    GLenum depthFunc = 0;
    GLenum envMode = 0;
    GLenum cullMode = 0;
    GLenum textureUnit = 0;
    GLenum texGenMode = 0;
    GLenum shadeModel = 0;
    GLenum textureUnit2 = 0;
    GLuint textureId = 0;
    int flags = 0;
};

class Material {
public:
    // Copies name (a null name stays null).
    explicit Material(const char* name);
    // Frees name, deletes the opacity track.
    virtual ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // GL state for drawing; triangle groups pass 0. Returns 1.
    virtual int apply(int pass);
    // One-time set-up when the library receives the material. Returns 1.
    virtual int load();
    // Per-frame animation at *seconds of scene time. Returns 1.
    virtual int update(const float* seconds);
    // Called by a triangle group once it has drawn with this material: undoes
    // whatever apply set that must not reach later drawing. The base has
    // nothing to undo.
    virtual void finish() {}

    float opacity = 1.0f;            // 0 to 1
    float ambient[3] = {0, 0, 0};    // not read by drawing
    float diffuse[3] = {0, 0, 0};
    float specular[3] = {0, 0, 0};
    float shininess = 0.0f;          // 0 to 1; GL_SHININESS is this x 128
    uint16_t reserved = 0;
    uint16_t twoSidedAlpha = 0;      // nonzero: transparent groups draw twice
    int kind = kMaterialPlain;
    int twoSided = 0;                // nonzero: culling off for opaque groups
    uint8_t transparent = 0;         // 1: groups go to the transparent queue
    MaterialRenderState renderState;
    FloatTrack* opacityTrack = nullptr;  // owned
    char* name = nullptr;                // owned, malloc'd

protected:
    // GL_EMISSION (0, 0, 0, 1) and GL_SHININESS of the front faces.
    void applyEmissionAndShininess() const;
    // Evaluates the opacity track, when set, at frame seconds x 30 into opacity.
    void updateOpacity(const float* seconds);
};

class TexturedMaterial : public Material {
public:
    explicit TexturedMaterial(const char* name);
    // Frees the map names; hands texture back to the texture manager.
    ~TexturedMaterial() override;

    int apply(int pass) override;
    int load() override;
    // A second form of the load that leaves the render state alone. Returns 1.
    int loadTextures();

    GLuint texture = 0;               // as the texture manager returned it (-1: failed)
    char* colourMapName = nullptr;    // owned, malloc'd, or null
    char* opacityMapName = nullptr;   // owned, malloc'd, or null
};

// Bump-mapped environment: normal map on unit 0, cube map on unit 1, register
// combiners. Where the context lacks cube maps or register combiners, their
// enables are skipped (no GL error, no call through a missing entry point).
// Which of the two the context has is decided once, at load (or at the first
// apply of a material that was never loaded).
class EnvMapMaterial : public TexturedMaterial {
public:
    explicit EnvMapMaterial(const char* name);
    // Frees normalMapName; hands normalMapTexture back to the texture manager.
    ~EnvMapMaterial() override;

    // Pass 0 switches the environment on, pass 1 off; others do nothing.
    int apply(int pass) override;
    int load() override;
    // After the group: texture matrices of units 0 and 1 back to identity, the
    // cube-map target on unit 1 and the register combiners off, matrix mode
    // GL_MODELVIEW, and unit 0 active, as pass 0 leaves it.
    void finish() override;

    char* normalMapName = nullptr;    // owned, malloc'd, or null
    GLuint normalMapTexture = 0;
    uint16_t mapFlags = 0;

private:
    void decideCapabilities();

    bool capabilitiesKnown_ = false;
    bool cubeMaps_ = false;           // the context has the cube-map target
    bool registerCombiners_ = false;  // the context has register combiners
};

// One or two maps chosen by the map flags: sphere maps 8 and 0x20, optionally
// over the colour map.
class MultiMapMaterial : public TexturedMaterial {
public:
    explicit MultiMapMaterial(const char* name);
    // Frees the three map names; hands their textures back to the texture manager.
    ~MultiMapMaterial() override;

    int apply(int pass) override;
    int load() override;

    char* map8Name = nullptr;         // owned, malloc'd, or null
    char* map10Name = nullptr;
    char* map20Name = nullptr;
    GLuint map20Texture = 0;
    GLuint map8Texture = 0;
    GLuint map10Texture = 0;
    uint16_t mapFlags = 0;
};

// A material whose texture the program makes at run time.
class ProceduralTextureMaterial : public TexturedMaterial {
public:
    explicit ProceduralTextureMaterial(const char* name);

    int apply(int pass) override = 0;
    int load() override = 0;
};

// Selects a texture unit through the multitexture entry point; does nothing when
// the context has none.
void materialActiveTexture(GLenum unit);

// What the single-texture materials apply first: texturing off on unit 1; on
// unit 0, which stays active, texture-coordinate generation off, texturing on,
// texture bound and modulated by the lit colour.
void materialBindTexture(GLuint texture);

// Nearest integer (ties to even) of shininess x 128.
GLint materialShininess(float shininess);
