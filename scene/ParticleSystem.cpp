#include "scene/ParticleSystem.h"

#include <cstddef>

#include "core/DemoGlobals.h"
#include "core/GlApi.h"
#include "platform/crt/Random.h"
#include "scene/NoiseTexture.h"
#include "scene/Track.h"

ParticleRoot::ParticleRoot(const char* name, const char* parentName) : SceneNode(name, parentName) {
    emitterValue = 0.0f;
    lastFrame = 0.0f;
}

ParticleRoot::~ParticleRoot() = default;

void ParticleRoot::emitterStep(float frame, const Matrix34& parentWorld) {
    // A frame outside the track leaves position as it was; the reader always
    // gives a particle node its track, a node built without one keeps its position.
    if (positionTrack != nullptr) {
        positionTrack->evaluate(&position, frame);
    }
    placeByPosition(parentWorld);
}

void ParticleRoot::update(float frame, const Matrix34& parentWorld) {
    emitterStep(frame, parentWorld);
    lastFrame = frame;
    updateChildren(frame);
}

int ParticleRoot::drawDebug() {
    for (SceneNode* child : children) {
        child->drawDebug();
    }
    return 1;
}

void ParticleRoot::init() {}

Particle::~Particle() = default;

ParticleSystem::ParticleSystem(int count, const char* name, const char* parentName)
    : ParticleRoot(name, parentName) {
    if (count > 0) {
        particles.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            particles.push_back(new Particle());
        }
    }
}

ParticleSystem::~ParticleSystem() {
    for (Particle* p : particles) {
        delete p;
    }
    particles.clear();
}

void ParticleSystem::update(float frame, const Matrix34& parentWorld) {
    emitterStep(frame, parentWorld);
    const float dt = frame - lastFrame;
    const Vector3 emitter = position;
    for (Particle* p : particles) {
        if (particleIsDead(p->life) && crt::rand() % 100 == 1) {
            p->life = 0.65f;
            p->size = 0.5f;
            p->position = emitter;
            const int r1 = crt::rand();
            const int r2 = crt::rand();
            const int r3 = crt::rand();
            p->direction = Vector3(static_cast<float>(r3 % 100) * 0.01f, static_cast<float>(r2 % 100) * 0.01f,
                                   static_cast<float>(r1 % 100) * 0.01f);
            p->speed = static_cast<float>(crt::rand() % 1000) * 0.0004f;
        }
        const float step = dt * p->speed;
        p->position.x = p->position.x + p->direction.x * step;
        p->position.y = p->position.y + p->direction.y * step;
        p->position.z = p->position.z + p->direction.z * step;
        p->life = p->life - dt * 0.002f;
        p->size = p->size + dt * 0.1f;
    }
    lastFrame = frame;
    updateChildren(frame);
}

int ParticleSystem::drawDebug() {
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    if (g_particleTexture != nullptr) {
        g_particleTexture->apply(0);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    BillboardQuad quad;
    quad.begin();
    glBegin(GL_QUADS);
    for (const Particle* p : particles) {
        quad.emit(p->position, p->size, p->life);
    }
    glEnd();
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    return 1;
}

void ParticleSystem::init() {}

PlaceholderEmitter::PlaceholderEmitter(int count, const char* name, const char* parentName)
    : ParticleRoot(name, parentName) {
    if (count > 0) {
        records.assign(static_cast<size_t>(count), PlainParticle{});
    }
}

PlaceholderEmitter::~PlaceholderEmitter() = default;

void PlaceholderEmitter::update(float frame, const Matrix34& parentWorld) { ParticleRoot::update(frame, parentWorld); }

int PlaceholderEmitter::drawDebug() {
    const float x = position.x;
    const float y = position.y;
    const float z = position.z;
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINE_STRIP);
    glVertex3f(x, y, z);
    glVertex3f(x + 1.0f, y, z);
    glVertex3f(x + 1.0f, y + 1.0f, z);
    glVertex3f(x, y, z + 1.0f);
    glEnd();
    glEnable(GL_LIGHTING);
    return 1;
}

void PlaceholderEmitter::init() {}

void BillboardQuad::begin() {
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const float r[3] = {m[0], m[4], m[8]};
    const float u[3] = {m[1], m[5], m[9]};
    for (int i = 0; i < 3; ++i) {
        corner_[0][i] = -r[i] - u[i];
        corner_[1][i] = r[i] - u[i];
        corner_[2][i] = r[i] + u[i];
        corner_[3][i] = -r[i] + u[i];
    }
}

void BillboardQuad::emit(float cx, float cy, float cz, float s, float alpha) const {
    static const float kTexCoords[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    for (int k = 0; k < 4; ++k) {
        const float v[3] = {cx + s * corner_[k][0], cy + s * corner_[k][1], cz + s * corner_[k][2]};
        glTexCoord2f(kTexCoords[k][0], kTexCoords[k][1]);
        glVertex3fv(v);
    }
}
