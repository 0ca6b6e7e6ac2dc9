// The seven particle classes behind the type names of particle chunks, and the
// table that maps a type name to its class and particle count. Each class has
// its own spawn rule, motion, fade, growth, time-step rule, textures and
// blending; the shared parts are in scene/ParticleSystem.h.
#pragma once

#include <vector>

#include "core/GlApi.h"
#include "scene/ParticleSystem.h"

class NoiseTexture;

// Smoke from an engine: every dead particle spawns at once.
class EngineSmokeParticles : public ParticleSystem {
public:
    EngineSmokeParticles(int count, const char* name, const char* parentName);
    ~EngineSmokeParticles() override;
    int drawDebug() override;
    void update(float frame, const Matrix34& parentWorld) override;
    void init() override;

    GLuint texture;  // "smoke.jpg" with "smokeopacity.jpg"; -1 when it failed
    AlphaFootprint footprint;  // of texture
};

// Bubbles that respawn as soon as they rise above the plane y = 0. Its
// particles are the PlainParticle records of PlaceholderEmitter.
class AirBubbleParticles : public PlaceholderEmitter {
public:
    AirBubbleParticles(int count, const char* name, const char* parentName);
    ~AirBubbleParticles() override;
    int drawDebug() override;
    void update(float frame, const Matrix34& parentWorld) override;
    void init() override;

    GLuint texture;                        // "airbubbles.jpg" with "airbubblesopacity.jpg"
    AlphaFootprint footprint;              // of texture
    NoiseTexture* noiseTexture = nullptr;  // owned, "particle sys texture" 32 x 32
};

// Factory-chimney smoke drawn with whatever texture the drawing before it left.
class FactorySmokeParticles : public ParticleSystem {
public:
    FactorySmokeParticles(int count, const char* name, const char* parentName);
    ~FactorySmokeParticles() override;
    int drawDebug() override;
    void update(float frame, const Matrix34& parentWorld) override;
    void init() override;
};

// One record of CloudParticles; all fields 0 after construction.
class CloudParticle {
public:
    CloudParticle() = default;
    virtual ~CloudParticle();

    Vector3 position;
    Vector3 direction;
    float life = 0.0f;
    float size = 0.0f;
    float speed = 0.0f;
};

// Clouds that spawn gradually (1 in 100 per update and dead record).
class CloudParticles : public ParticleRoot {
public:
    // Creates and loads its noise texture, updates it at depth 10, then
    // reseeds the generator with 10.
    CloudParticles(int count, const char* name, const char* parentName);
    ~CloudParticles() override;
    int drawDebug() override;
    void update(float frame, const Matrix34& parentWorld) override;
    void init() override;

    std::vector<CloudParticle> cloudParticles;  // owned; never resized after construction
    NoiseTexture* noiseTexture = nullptr;       // owned, "particle sys cloud tex" 64 x 64
};

// A bank of large squares laid out once in the first update and never changed.
// Positions are relative to the emitter; the draw adds the emitter position.
class CloudBankParticles : public ParticleSystem {
public:
    CloudBankParticles(int count, const char* name, const char* parentName);
    ~CloudBankParticles() override;
    int drawDebug() override;
    void update(float frame, const Matrix34& parentWorld) override;
    void init() override;

    float spread = 25.0f;
};

// One record of PipeParticles. Note the initial size of 1.
class PipeParticle {
public:
    PipeParticle() = default;
    virtual ~PipeParticle();

    float life = 0.0f;
    float size = 1.0f;
    float speed = 0.0f;
    Vector3 direction;
    Vector3 position;
};

// Smoke from a pipe: 5 in 100 chances per update for a record below life 0.01.
class PipeParticles : public ParticleRoot {
public:
    PipeParticles(int count, const char* name, const char* parentName);
    ~PipeParticles() override;
    int drawDebug() override;
    void update(float frame, const Matrix34& parentWorld) override;
    void init() override;

    std::vector<PipeParticle> pipeParticles;  // owned; never resized after construction
    GLuint texture;                           // "smoke.jpg" with "smokeopacity.jpg"
    AlphaFootprint footprint;                 // of texture
};

// Plain additive smoke drawn with whatever texture the drawing before it left.
class SmokeParticles : public ParticleSystem {
public:
    SmokeParticles(int count, const char* name, const char* parentName);
    ~SmokeParticles() override;
    int drawDebug() override;
    void update(float frame, const Matrix34& parentWorld) override;
    void init() override;
};

// The classes a particle chunk's type name can select.
enum class ParticleClass {
    Smoke,
    Pipe,
    CloudBank,
    Cloud,
    FactorySmoke,
    AirBubble,
    EngineSmoke,
    Placeholder,
};

struct ParticleType {
    const char* prefix;  // compared case-sensitively over its own length; null for the fallback
    ParticleClass cls;
    int count;           // particles the system is constructed with
};

// The type-name table, in the order the prefixes are tried; the last entry
// (null prefix) is the fallback for names that match none.
extern const ParticleType kParticleTypes[10];

// The first entry whose prefix begins typeName; the fallback entry when none
// does or when typeName is null.
const ParticleType& particleTypeFor(const char* typeName);

// Constructs the class with the count that typeName selects, passing name and
// parentName on. The caller attaches the node, seeds the generator and calls init.
ParticleRoot* createParticleSystem(const char* typeName, const char* parentName);
