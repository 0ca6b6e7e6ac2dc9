/*
 * Implements the seven particle classes named in the type table, plus the lookup and factory that
 * turn a type name into one of them. Every update first calls emitterStep to place the emitter,
 * then works out a time step dt from frame and lastFrame. It then respawns dead records using
 * draws from the shared crt generator, moves each record along direction times speed, lowers its
 * life and finally calls updateChildren. Every draw sets up GL state and fills a BillboardBatch
 * with position, size and life, where life becomes the quad's alpha; it then draws the batch and
 * restores state. The generator is shared by all systems, so the number and order of draws in one
 * system shifts the spawns of every system updated after it. Textures taken from g_textureManager
 * in constructors are released in destructors.
 */
#include "scene/ParticleClasses.h"

#include <cmath>
#include <cstring>

#include "core/DemoGlobals.h"
#include "core/ExtensionLoader.h"
#include "platform/crt/Random.h"
#include "resources/TextureManager.h"
#include "scene/NoiseTexture.h"

namespace {

// The generator's next draw, r % m, as a float.
float drawMod(int m) { return static_cast<float>(crt::rand() % m); }

// A texture id the manager handed out takes one reference; -1 took none.
void releaseTexture(GLuint id) {
    if (id != static_cast<GLuint>(-1)) {
        g_textureManager.release(id);
    }
}

// The blending state every class opens and closes its quads with.
void beginBlend(GLenum dst) {
    // Source-alpha blending with the caller's destination factor: GL_ONE_MINUS_SRC_ALPHA layers
    // the quads over each other, GL_ONE adds them. Culling is off so a billboard shows whichever
    // way it winds.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, dst);
    glDisable(GL_CULL_FACE);
}

// Restores the depth writes and lighting that each draw turned off before its batch; culling stays
// off and texturing is left as the draw set it.
void endBlend() {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
}

}  // namespace

// ---------------------------------------------------------------- engine smoke

EngineSmokeParticles::EngineSmokeParticles(int count, const char* name, const char* parentName)
    : ParticleSystem(count, name, parentName) {
    // Loads the colour map with its opacity map as an RGBA texture; footprint then measures that
    // texture so a batch built with it may trim the quads' transparent borders.
    texture = g_textureManager.loadWithOpacity("smoke.jpg", "smokeopacity.jpg", true, GL_RGBA);
    footprint.measure(texture);
}

// Returns the reference the constructor's load took, unless that load gave -1.
EngineSmokeParticles::~EngineSmokeParticles() { releaseTexture(texture); }

// With lastFrame at 0 the next update uses the fixed step 0.1.
void EngineSmokeParticles::init() { lastFrame = 0.0f; }

void EngineSmokeParticles::update(float frame, const Matrix34& parentWorld) {
    // lastFrame moves only when frame is more than 2 past it; e.g. lastFrame 0 and frame 2.5 set
    // it to 2.5.
    if (frame - lastFrame > 2.0f) {
        lastFrame = frame;
    }
    emitterStep(frame, parentWorld);
    // lastFrame 0 gives the fixed step 0.1; otherwise dt is lastFrame - frame, which is 0 on the
    // update that just reset lastFrame.
    const float dt = (lastFrame == 0.0f) ? 0.1f : lastFrame - frame;
    const Vector3 emitter = position;
    for (Particle* p : particles) {
        // Every dead particle respawns in this same update, at the emitter with speed 0. r1 is
        // drawn first but goes to z, and swapping the draws would change the sequence seen by
        // later systems.
        if (particleIsDead(p->life)) {
            p->life = 0.85f;
            p->size = 10.0f;
            p->position = emitter;
            const float r1 = drawMod(100);
            const float r2 = drawMod(100);
            p->direction = Vector3(r2 * 0.01f, 0.0f, r1 * 0.01f);
            p->speed = 0.0f;
        }
        const float step = dt * p->speed;
        p->position.x = p->position.x + p->direction.x * step;
        p->position.y = p->position.y + p->direction.y * step;
        p->position.z = p->position.z + p->direction.z * step;
        p->life = p->life - dt * 0.01f;
    }
    updateChildren(frame);
}

// Depth writes are off so overlapping smoke quads do not hide each other; the batch gets the
// footprint so it may trim the transparent parts.
int EngineSmokeParticles::drawDebug() {
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    glBindTexture(GL_TEXTURE_2D, texture);
    beginBlend(GL_ONE_MINUS_SRC_ALPHA);
    BillboardBatch batch(&footprint);
    for (const Particle* p : particles) {
        batch.add(p->position, p->size, p->life);
    }
    batch.draw();
    endBlend();
    return 1;
}

// ----------------------------------------------------------------- air bubbles

AirBubbleParticles::AirBubbleParticles(int count, const char* name, const char* parentName)
    : PlaceholderEmitter(count, name, parentName) {
    texture = g_textureManager.loadWithOpacity("airbubbles.jpg", "airbubblesopacity.jpg", true, GL_RGBA);
    footprint.measure(texture);
    // Only constructed here; load in init creates the texture that each update uploads into, so
    // init comes before the first update.
    noiseTexture = new NoiseTexture("particle sys texture", 32, 32);
}

AirBubbleParticles::~AirBubbleParticles() {
    delete noiseTexture;
    noiseTexture = nullptr;
    releaseTexture(texture);
}

void AirBubbleParticles::init() { noiseTexture->load(); }

void AirBubbleParticles::update(float frame, const Matrix34& parentWorld) {
    // Noise depth follows the frame: frame 350 gives depth of about 1.0 (350 x 0.0028571428).
    const float z = frame * 0.0028571428f;
    noiseTexture->update(&z);
    emitterStep(frame, parentWorld);
    // Forward time since the previous update; lastFrame is stored at the end of this update.
    const float dt = frame - lastFrame;
    const Vector3 emitter = position;
    for (PlainParticle& b : records) {
        // A bubble respawns when dead or once at or above y = 0; the draw shows only records below
        // 0.
        if (particleIsDead(b.life) || b.position[1] > 0.0f) {
            b.life = 0.8f;
            b.size = 8.0f;
            const float r1 = drawMod(100);
            const float r2 = drawMod(100);
            const float r3 = drawMod(100);
            // Directions lean upward: up to 0.99 in y but only 0.198 in x and z.
            b.direction[0] = r3 * 0.002f;
            b.direction[1] = r2 * 0.01f;
            b.direction[2] = r1 * 0.002f;
            // Starts the bubble 0 to 9.9 units along its direction; e.g. a draw of 50 gives reach
            // 5, so a y offset of up to 4.95.
            const float reach = drawMod(100) * 0.1f;
            b.position[0] = emitter.x + b.direction[0] * reach;
            b.position[1] = emitter.y + b.direction[1] * reach;
            b.position[2] = emitter.z + b.direction[2] * reach;
            // Speed 0 to 0.999.
            b.speed = drawMod(1000) * 0.001f;
        }
        const float step = dt * b.speed;
        b.position[0] = b.position[0] + b.direction[0] * step;
        b.position[1] = b.position[1] + b.direction[1] * step;
        b.position[2] = b.position[2] + b.direction[2] * step;
        b.life = b.life - dt * 0.01f;
        // Life falls and size grows by the same dt/100.
        b.size = b.size + dt * 0.01f;
    }
    lastFrame = frame;
    updateChildren(frame);
}

// Depth testing is off, so bubbles show through the scene. Two additive batches share the records:
// every second record is drawn with the noise sprite and every fifth with the bubble texture, so
// records 0, 10, 20 and so on appear in both.
int AirBubbleParticles::drawDebug() {
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    // Binds the 32 x 32 noise sprite on unit 0 with white material colours.
    noiseTexture->apply(0);
    beginBlend(GL_ONE);
    BillboardBatch batch;
    const size_t n = records.size();
    for (size_t i = 0; i < n; i += 2) {
        const PlainParticle& b = records[i];
        if (b.position[1] < 0.0f) {
            batch.add(b.position[0], b.position[1], b.position[2], b.size, b.life);
        }
    }
    batch.draw();
    // The second batch uses the bubble texture with its footprint, so only it may be trimmed.
    glBindTexture(GL_TEXTURE_2D, texture);
    glDisable(GL_CULL_FACE);
    BillboardBatch bubbles(&footprint);
    for (size_t i = 0; i < n; i += 5) {
        const PlainParticle& b = records[i];
        if (b.position[1] < 0.0f) {
            bubbles.add(b.position[0], b.position[1], b.position[2], b.size, b.life);
        }
    }
    bubbles.draw();
    // Restored by hand because depth testing, which endBlend leaves alone, was turned off.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    return 1;
}

// --------------------------------------------------------------- factory smoke

FactorySmokeParticles::FactorySmokeParticles(int count, const char* name, const char* parentName)
    : ParticleSystem(count, name, parentName) {}

FactorySmokeParticles::~FactorySmokeParticles() = default;

void FactorySmokeParticles::init() {}

void FactorySmokeParticles::update(float frame, const Matrix34& parentWorld) {
    // lastFrame jumps to frame only when it is more than 2 ahead of it; e.g. lastFrame 10 and
    // frame 7 reset it to 7 and give dt 0.
    if (lastFrame - frame > 2.0f) {
        lastFrame = frame;
    }
    emitterStep(frame, parentWorld);
    const float dt = lastFrame - frame;
    const Vector3 emitter = position;
    for (Particle* p : particles) {
        if (particleIsDead(p->life)) {
            // Life 0.5 to 0.995, size 4 to about 5.41 (99 x 0.014285714 ≈ 1.414).
            p->life = drawMod(100) * 0.005f + 0.5f;
            p->size = drawMod(100) * 0.014285714f + 4.0f;
            p->position = emitter;
            const float r3 = drawMod(100);
            const float r4 = drawMod(100);
            // direction mostly rises (y 0.5 to 0.995) while direction2 drifts in x and y; the
            // weights below shift the step from the first to the second as life falls.
            p->direction2 = Vector3(r4 * 0.005f, r3 * 0.005f, 0.0f);
            const float r5 = drawMod(100);
            const float r6 = drawMod(100);
            const float r7 = drawMod(100);
            p->direction = Vector3(r7 * 0.001f, r6 * 0.005f + 0.5f, r5 * 0.001f);
            // Speed 0 to 1.98.
            p->speed = drawMod(100) * 0.02f;
        }
        // Speed drops by 0.01 per update, not per unit of time, and stops at 0; a speed of 1.98 is
        // spent after 198 updates.
        float e = p->speed - 0.01f;
        if (e < 0.0f) {
            e = 0.0f;
        }
        // Life 0.9 gives f = 0.81, so 81% of the step follows direction and 19% follows
        // direction2.
        const float f = p->life * p->life;
        const float a = f * e * dt;
        const float b = (1.0f - f) * e * dt;
        p->position.x = p->position.x + (p->direction.x * a + p->direction2.x * b);
        p->position.y = p->position.y + (p->direction.y * a + p->direction2.y * b);
        p->position.z = p->position.z + (p->direction.z * a + p->direction2.z * b);
        p->speed = e;
        p->life = p->life - dt * 0.01f;
        p->size = p->size + dt * 0.00255f;
    }
    updateChildren(frame);
}

int FactorySmokeParticles::drawDebug() {
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    // Depth testing on but depth writes off: the scene hides the smoke, but the smoke quads do not
    // hide each other.
    glEnable(GL_DEPTH_TEST);
    beginBlend(GL_ONE_MINUS_SRC_ALPHA);
    BillboardBatch batch;
    for (const Particle* p : particles) {
        batch.add(p->position, p->size, p->life);
    }
    batch.draw();
    endBlend();
    return 1;
}

// ---------------------------------------------------------------------- clouds

CloudParticle::~CloudParticle() = default;

CloudParticles::CloudParticles(int count, const char* name, const char* parentName)
    : ParticleRoot(name, parentName) {
    // A count of 0 or below leaves the vector empty.
    if (count > 0) {
        cloudParticles.resize(static_cast<size_t>(count));
    }
    // The texture is filled once here at depth 10; update never touches it, so the clouds' sprite
    // stays fixed.
    noiseTexture = new NoiseTexture("particle sys cloud tex", 64, 64);
    noiseTexture->load();
    const float z = 10.0f;
    noiseTexture->update(&z);
    crt::srand(10);
}

CloudParticles::~CloudParticles() {
    delete noiseTexture;
    noiseTexture = nullptr;
}

void CloudParticles::init() {}

void CloudParticles::update(float frame, const Matrix34& parentWorld) {
    emitterStep(frame, parentWorld);
    // lastFrame 0, as before the first update, gives the fixed step 0.1; after that dt is
    // lastFrame - frame.
    const float dt = (lastFrame == 0.0f) ? 0.1f : lastFrame - frame;
    const Vector3 emitter = position;
    for (CloudParticle& c : cloudParticles) {
        // The rand call is short-circuited: a live record draws nothing, so the number of draws
        // per update depends on how many records are dead.
        if (particleIsDead(c.life) && crt::rand() % 100 == 1) {
            c.life = 0.5f;
            c.size = 0.5f;
            float q[7];
            // q[0] is unused. Each difference of two draws spans about ±1 and is scaled to about
            // ±50 in x and z and ±40 in y around the emitter.
            for (int k = 1; k <= 6; ++k) {
                q[k] = drawMod(1000) * 0.001f;
            }
            c.position = Vector3(emitter.x + (q[5] - q[6]) * 50.0f, emitter.y + (q[3] - q[4]) * 40.0f,
                                 emitter.z + (q[1] - q[2]) * 50.0f);
            const float r7 = drawMod(100);
            const float r8 = drawMod(100);
            const float r9 = drawMod(100);
            c.direction = Vector3(r9 * 0.01f, r8 * 0.01f, r7 * 0.01f);
            // Speed 0 to 0.3996.
            c.speed = drawMod(1000) * 0.0004f;
        }
        const float step = dt * c.speed;
        c.position.x = c.position.x + c.direction.x * step;
        c.position.y = c.position.y + c.direction.y * step;
        c.position.z = c.position.z + c.direction.z * step;
        // Life falls by dt/1000, ten times slower than the other classes' dt/100.
        c.life = c.life - dt * 0.001f;
    }
    lastFrame = frame;
    updateChildren(frame);
}

int CloudParticles::drawDebug() {
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    noiseTexture->apply(0);
    beginBlend(GL_ONE_MINUS_SRC_ALPHA);
    BillboardBatch batch;
    for (const CloudParticle& c : cloudParticles) {
        batch.add(c.position, c.size, c.life);
    }
    batch.draw();
    endBlend();
    return 1;
}

// ----------------------------------------------------------------- cloud banks

CloudBankParticles::CloudBankParticles(int count, const char* name, const char* parentName)
    : ParticleSystem(count, name, parentName) {
    spread = 25.0f;
}

CloudBankParticles::~CloudBankParticles() = default;

void CloudBankParticles::init() {}

void CloudBankParticles::update(float frame, const Matrix34& parentWorld) {
    if (frame - lastFrame > 2.0f) {
        lastFrame = frame;
    }
    emitterStep(frame, parentWorld);
    for (Particle* p : particles) {
        // Only dead particles are laid out; life is set to 0.6 and never lowered here, and speed
        // is 0.
        if (!particleIsDead(p->life)) {
            continue;
        }
        float q[7];
        for (int k = 1; k <= 6; ++k) {
            q[k] = drawMod(1000) * 0.001f;
        }
        // Negative heights clamp to 0, so about half the squares sit level with the emitter.
        float height = q[3] - q[4];
        if (height < 0.0f) {
            height = 0.0f;
        }
        // With spread 25, reach is 750: x and z span about ±4121 (0.999 x 5.5 x 750) and y spans 0
        // to 749.
        const float reach = spread * 30.0f;
        p->position = Vector3((q[5] - q[6]) * 5.5f * reach, height * reach, (q[1] - q[2]) * 5.5f * reach);
        const Vector3& v = p->position;
        const float distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // At spread 25, b = 1 - e^(d/3750 - 2): d = 0 gives about 0.865, and b reaches 0 at d =
        // 7500.
        float b = 1.0f - std::exp(distance / (spread * 150.0f) - 2.0f);
        if (b < 0.0f) {
            b = 0.0f;
        }
        const float q7 = drawMod(1000) * 0.001f;
        const float q8 = drawMod(1000) * 0.001f;
        // At spread 25, size is |q7 - q8 + 0.5| x b x 2500 + 125; e.g. q7 = q8 at the emitter
        // gives 0.5 x 0.865 x 2500 + 125 ≈ 1206.
        p->size = std::fabs(q7 - q8 + 0.5f) * b * spread * 100.0f + spread * 5.0f;
        p->life = 0.6f;
        const float r9 = drawMod(100);
        const float r10 = drawMod(100);
        p->direction2 = Vector3(r10 * 0.005f, r9 * 0.005f, 0.0f);
        const float r11 = drawMod(100);
        const float r12 = drawMod(100);
        const float r13 = drawMod(100);
        p->direction = Vector3(r13 * 0.001f, r12 * 0.005f + 0.5f, r11 * 0.001f);
        // The direction draws still advance the generator even though nothing here moves the
        // particle.
        p->speed = 0.0f;
    }
    updateChildren(frame);
}

int CloudBankParticles::drawDebug() {
    glDisable(GL_LIGHTING);
    // Uses the shared particle texture when one exists; otherwise whatever is bound stays.
    if (g_particleTexture != nullptr) {
        g_particleTexture->apply(0);
    }
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    beginBlend(GL_ONE_MINUS_SRC_ALPHA);
    BillboardBatch batch;
    const Vector3 emitter = position;
    for (const Particle* p : particles) {
        // Positions are relative, so moving the emitter moves the whole bank.
        batch.add(emitter.x + p->position.x, emitter.y + p->position.y, emitter.z + p->position.z, p->size,
                  p->life);
    }
    batch.draw();
    glDisable(GL_BLEND);
    // Culling goes back on here, unlike endBlend, which leaves it off.
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    return 1;
}

// ------------------------------------------------------------------ pipe smoke

PipeParticle::~PipeParticle() = default;

PipeParticles::PipeParticles(int count, const char* name, const char* parentName)
    : ParticleRoot(name, parentName) {
    if (count > 0) {
        // Records start with life 0, below the 0.01 threshold, so each spawns only by chance.
        pipeParticles.resize(static_cast<size_t>(count));
    }
    texture = g_textureManager.loadWithOpacity("smoke.jpg", "smokeopacity.jpg", true, GL_RGBA);
    footprint.measure(texture);
}

PipeParticles::~PipeParticles() { releaseTexture(texture); }

void PipeParticles::init() { lastFrame = 0.0f; }

void PipeParticles::update(float frame, const Matrix34& parentWorld) {
    emitterStep(frame, parentWorld);
    const float dt = (lastFrame == 0.0f) ? 0.1f : lastFrame - frame;
    const Vector3 emitter = position;
    for (PipeParticle& p : pipeParticles) {
        // Life is lowered before the spawn test, so a record respawned here keeps its full new
        // life for this update. Life is never clamped, so a waiting record goes on falling.
        p.life = p.life - dt * 0.008f;
        // The rand call is short-circuited again: only records below 0.01 draw, each with 5
        // chances in 100.
        if (p.life < 0.01f && crt::rand() % 100 < 5) {
            p.size = 10.0f;
            p.life = drawMod(100) * 0.005f + 0.4f;
            p.speed = drawMod(100) * 0.01f;
            p.position = emitter;
            const float r3 = drawMod(100);
            const float r4 = drawMod(100);
            // Rises straight up (y = 1) with x and z drift of up to 0.2475.
            p.direction = Vector3(r4 * 0.0025f, 1.0f, r3 * 0.0025f);
        }
        // Size grows every update, also while a record waits to respawn.
        p.size = p.size + dt * 0.15f;
        p.position.x = p.position.x + p.direction.x * dt * p.speed;
        p.position.y = p.position.y + p.direction.y * dt * p.speed;
        p.position.z = p.position.z + p.direction.z * dt * p.speed;
    }
    lastFrame = frame;
    updateChildren(frame);
}

int PipeParticles::drawDebug() {
    // The entry point is loaded at start-up; a context without multitexture
    // never gets a call through a null pointer.
    if (glActiveTextureARB != nullptr) {
        glActiveTextureARB(GL_TEXTURE1_ARB);
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    if (glActiveTextureARB != nullptr) {
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glEnable(GL_TEXTURE_2D);
    // With coordinate generation off, the corners' own texture coordinates from
    // BillboardQuad::emit map the texture.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDepthMask(GL_FALSE);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Modulate multiplies the texture by the vertex colour, so life, as the colour's alpha, fades
    // each quad.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    beginBlend(GL_ONE_MINUS_SRC_ALPHA);
    BillboardBatch batch(&footprint);
    for (const PipeParticle& p : pipeParticles) {
        batch.add(p.position, p.size, p.life);
    }
    batch.draw();
    endBlend();
    return 1;
}

// ----------------------------------------------------------------- plain smoke

SmokeParticles::SmokeParticles(int count, const char* name, const char* parentName)
    : ParticleSystem(count, name, parentName) {}

SmokeParticles::~SmokeParticles() = default;

void SmokeParticles::init() {}

void SmokeParticles::update(float frame, const Matrix34& parentWorld) {
    if (frame - lastFrame > 2.0f) {
        lastFrame = frame;
    }
    emitterStep(frame, parentWorld);
    // dt builds up until lastFrame jumps: lastFrame 0 and frame 1.5 give dt 1.5, while frame 2.5
    // resets lastFrame to 2.5 and gives dt 0.
    const float dt = frame - lastFrame;
    const Vector3 emitter = position;
    for (Particle* p : particles) {
        if (particleIsDead(p->life)) {
            p->life = 0.85f;
            p->size = 1.0f;
            const float r1 = drawMod(100);
            const float r2 = drawMod(100);
            // Spawns 0 to 19.8 units from the emitter in x and z and moves flat.
            p->position = Vector3(emitter.x + r2 * 0.2f, emitter.y + 0.0f, emitter.z + r1 * 0.2f);
            const float r3 = drawMod(100);
            const float r4 = drawMod(100);
            p->direction = Vector3(r4 * 0.01f, 0.0f, r3 * 0.01f);
            p->speed = drawMod(100) * 0.00125f;
        }
        const float step = dt * p->speed;
        p->position.x = p->position.x + p->direction.x * step;
        p->position.y = p->position.y + p->direction.y * step;
        p->position.z = p->position.z + p->direction.z * step;
        p->life = p->life - dt * 0.002f;
        p->size = p->size + dt * 0.015f;
    }
    updateChildren(frame);
}

int SmokeParticles::drawDebug() {
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    beginBlend(GL_ONE);
    BillboardBatch batch;
    for (const Particle* p : particles) {
        batch.add(p->position, p->size, p->life);
    }
    batch.draw();
    endBlend();
    return 1;
}

// ------------------------------------------------------------ type-name table

const ParticleType kParticleTypes[10] = {
    {"smoke2", ParticleClass::Smoke, 50},
    {"pipe", ParticleClass::Pipe, 100},
    {"smoke", ParticleClass::Smoke, 150},
    {"cloud2", ParticleClass::CloudBank, 60},
    {"cloud3", ParticleClass::CloudBank, 30},
    {"cloud1", ParticleClass::Cloud, 200},
    {"factorysmoke", ParticleClass::FactorySmoke, 100},
    {"airbubble", ParticleClass::AirBubble, 150},
    {"enginesmoke", ParticleClass::EngineSmoke, 50},
    {nullptr, ParticleClass::Placeholder, 10},
};

const ParticleType& particleTypeFor(const char* typeName) {
    // Index of the fallback entry; the loop never tests it, so its null prefix never reaches
    // strlen.
    const size_t last = sizeof(kParticleTypes) / sizeof(kParticleTypes[0]) - 1;
    if (typeName != nullptr) {
        // Prefixes are tried in table order, so "smoke2" gets 50 particles while "smoke7" falls
        // through to "smoke" with 150.
        for (size_t i = 0; i < last; ++i) {
            const char* prefix = kParticleTypes[i].prefix;
            // Comparing over the prefix's length makes any longer name match; e.g. "pipe_left"
            // selects the pipe entry.
            if (std::strncmp(typeName, prefix, std::strlen(prefix)) == 0) {
                return kParticleTypes[i];
            }
        }
    }
    return kParticleTypes[last];
}

ParticleRoot* createParticleSystem(const char* typeName, const char* parentName) {
    const ParticleType& type = particleTypeFor(typeName);
    switch (type.cls) {
        case ParticleClass::Smoke:
            return new SmokeParticles(type.count, typeName, parentName);
        case ParticleClass::Pipe:
            return new PipeParticles(type.count, typeName, parentName);
        case ParticleClass::CloudBank:
            return new CloudBankParticles(type.count, typeName, parentName);
        case ParticleClass::Cloud:
            return new CloudParticles(type.count, typeName, parentName);
        case ParticleClass::FactorySmoke:
            return new FactorySmokeParticles(type.count, typeName, parentName);
        case ParticleClass::AirBubble:
            return new AirBubbleParticles(type.count, typeName, parentName);
        case ParticleClass::EngineSmoke:
            return new EngineSmokeParticles(type.count, typeName, parentName);
        case ParticleClass::Placeholder:
            break;
    }
    // Also the result for null or unmatched names, built with the fallback's 10 records.
    return new PlaceholderEmitter(type.count, typeName, parentName);
}
