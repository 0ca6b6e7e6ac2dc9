// The particle framework: the particle node (ParticleRoot), the particle list
// with its base emitter (ParticleSystem, Particle), and the plain-record list
// (PlaceholderEmitter, PlainParticle) that stands for type names matching no
// particle class. Every system emits, moves, fades and draws camera-facing
// textured squares; the concrete classes are in scene/ParticleClasses.h.
//
// Systems draw from the program's generator crt::rand in a fixed pattern, so
// the spawn layout depends on the seed the scene-file reader sets (the node id)
// and on every draw made before. Update and draw allocate nothing.
#pragma once

#include <vector>

#include "core/GlApi.h"
#include "math/Matrix34.h"
#include "math/Vector3.h"
#include "resources/AlphaFootprint.h"
#include "scene/SceneNode.h"

// A particle is dead while its life is not >= 1e-6 (NaN counts as dead).
inline bool particleIsDead(float life) { return !(life >= 1e-6f); }

// A scene node whose position is the emitter position. Only localMatrix is
// computed by the update (worldMatrix, glMatrix and the boxes are not).
// Virtual slots after SceneNode's: draw replaces drawDebug, update replaces
// SceneNode::update, notify is inherited, init is new.
class ParticleRoot : public SceneNode {
public:
    // name is the particle chunk's type name.
    ParticleRoot(const char* name, const char* parentName);
    ~ParticleRoot() override;

    // Draws every child's first slot in order and returns 1; draws nothing itself.
    int drawDebug() override;
    // emitterStep, lastFrame = frame, then the children with localMatrix.
    void update(float frame, const Matrix34& parentWorld) override;
    // Called once by the scene-file reader after crt::srand(node id).
    virtual void init();

    // The same slot as drawDebug, under the name the scene's draw pass uses.
    int draw() { return drawDebug(); }

    Vector3 emitterVector;      // from the particle chunk; no class reads it
    float emitterValue = 0.0f;  // from the particle chunk; no class reads it
    float lastFrame = 0.0f;     // frame of an earlier update; each class has its own rule

protected:
    // The emitter's placement, the first part of every class's update: position
    // from positionTrack at frame (the result is not tested; without a track
    // position stays as it was), localMatrix = parentWorld x T(position),
    // position = translation of localMatrix. The update's last part is
    // SceneNode::updateChildren (the children with localMatrix).
    void emitterStep(float frame, const Matrix34& parentWorld);
};

// One particle record. All fields 0 after construction.
class Particle {
public:
    Particle() = default;
    virtual ~Particle();

    Vector3 position;    // world position of the centre
    Vector3 direction;   // direction of motion, not normalised
    Vector3 direction2;  // a second direction (factory smoke, cloud banks)
    float life = 0.0f;   // remaining life, and the alpha it is drawn with
    float size = 0.0f;   // half the edge of the drawn square, scene units
    float speed = 0.0f;  // scale of the motion per frame
};

// The base emitter: count Particle records made once by the constructor.
class ParticleSystem : public ParticleRoot {
public:
    // No records when count <= 0.
    ParticleSystem(int count, const char* name, const char* parentName);
    // Deletes the records, then the node (and its children).
    ~ParticleSystem() override;

    // Alpha-blended billboards with g_particleTexture; returns 1.
    int drawDebug() override;
    // Base emitter: dt = frame - lastFrame, 1-in-100 spawns, then motion for all.
    void update(float frame, const Matrix34& parentWorld) override;
    void init() override;

    std::vector<Particle*> particles;  // owned; never resized after construction
};

// Eleven floats, no virtual functions; all 0 after creation.
struct PlainParticle {
    float position[3];
    float direction[3];
    float spare[2];
    float life;
    float size;
    float speed;
};

// The system of a type name that matches no class: it never touches its
// records and draws a white marker at the emitter position.
class PlaceholderEmitter : public ParticleRoot {
public:
    PlaceholderEmitter(int count, const char* name, const char* parentName);
    ~PlaceholderEmitter() override;

    // A white line strip at the emitter position; returns 1.
    int drawDebug() override;
    // ParticleRoot::update exactly.
    void update(float frame, const Matrix34& parentWorld) override;
    void init() override;

    std::vector<PlainParticle> records;  // owned, zeroed; never resized after construction
};

// The camera-facing square shared by every drawing class. begin() reads the
// current modelview once: R = (m0, m4, m8), U = (m1, m5, m9) (the eye's x and y
// axes in world coordinates when the modelview is the camera's view).
class BillboardQuad {
public:
    void begin();
    // glColor4f(1, 1, 1, alpha), then four textured vertices of the square with
    // centre c and half edge s, corners c + s(-R-U), c + s(R-U), c + s(R+U),
    // c + s(-R+U) with texture coordinates (0,0), (1,0), (1,1), (0,1). Must be
    // called inside glBegin(GL_QUADS) ... glEnd().
    void emit(float cx, float cy, float cz, float s, float alpha) const;
    void emit(const Vector3& c, float s, float alpha) const { emit(c.x, c.y, c.z, s, alpha); }

private:
    float corner_[4][3];  // -R-U, R-U, R+U, -R+U
};

// The squares of one particle draw, gathered and then filled as cheaply as
// the picture allows. The fill of large squares is what a particle system
// costs on a software renderer. Squares that are opaque at every fragment
// (alpha 1 over (source alpha, 1 - source alpha) blending, a texture without
// alpha, no depth writes) leave at each pixel the colour of the last square
// drawn there that passes the depth test, so they are drawn last first with
// the stencil test letting only the first one through at each pixel. Every
// other batch is drawn in order. Either way the pixels, and the current
// colour and texture coordinate left behind, are those of drawing the squares
// in order with BillboardQuad.
//
// With the footprint of the texture the squares are drawn with, the squares
// are filled only within the scissor box around the parts of them where the
// texture is not transparent: where a fragment's alpha is 0, blending with
// (source alpha, 1 - source alpha) or (source alpha, 1) without depth or
// stencil writes leaves the pixel as it was. The squares are still drawn in
// order, as one primitive from the same vertices; the box is one for the
// whole batch (a primitive split by boxes of their own is rasterized with a
// different rounding on some renderers).
class BillboardBatch {
public:
    explicit BillboardBatch(const AlphaFootprint* footprint = nullptr);  // BillboardQuad::begin
    void add(float cx, float cy, float cz, float s, float alpha);
    void add(const Vector3& c, float s, float alpha) { add(c.x, c.y, c.z, s, alpha); }
    // Draws the squares added since the last draw, in its own glBegin/glEnd.
    void draw();

private:
    struct Square {
        float cx, cy, cz, s, alpha;
    };
    bool opaqueOverwrite() const;
    void drawLastFirst();
    void drawInOrder();
    bool transparencyTrimmable() const;
    void drawTrimmed();

    BillboardQuad quad_;
    const AlphaFootprint* footprint_;
    std::vector<Square>& squares_;  // working storage shared by all batches (one at a time)
};
