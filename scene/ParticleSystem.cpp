#include "scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/DemoGlobals.h"
#include "core/ExtensionLoader.h"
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
    BillboardBatch batch;
    for (const Particle* p : particles) {
        batch.add(p->position, p->size, p->life);
    }
    batch.draw();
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

namespace {

// The squares of the batch being filled; kept between frames so that drawing
// allocates nothing once it has seen its largest system.
template <typename T>
std::vector<T>& sharedSquares() {
    static std::vector<T> squares;
    return squares;
}

bool anyTextureTargetEnabled() {
    return glIsEnabled(GL_TEXTURE_1D) || glIsEnabled(GL_TEXTURE_2D) || glIsEnabled(GL_TEXTURE_3D) ||
           glIsEnabled(GL_TEXTURE_CUBE_MAP);
}

// Whether unit 0's texturing leaves the fragment alpha at the colour's alpha:
// no texturing, or a 2D texture whose format has no alpha (then every
// environment mode but combine takes the alpha from the colour).
bool textureKeepsAlpha() {
    if (glIsEnabled(GL_TEXTURE_CUBE_MAP) || glIsEnabled(GL_TEXTURE_3D)) return false;
    if (!glIsEnabled(GL_TEXTURE_2D)) return !glIsEnabled(GL_TEXTURE_1D);
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    if (mode != GL_MODULATE && mode != GL_REPLACE && mode != GL_DECAL && mode != GL_BLEND && mode != GL_ADD) {
        return false;
    }
    GLint alphaBits = 1, intensityBits = 1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTENSITY_SIZE, &intensityBits);
    return alphaBits == 0 && intensityBits == 0;
}

GLint glInteger(GLenum which) {
    GLint value = 0;
    glGetIntegerv(which, &value);
    return value;
}

}  // namespace

BillboardBatch::BillboardBatch(const AlphaFootprint* footprint)
    : footprint_(footprint), squares_(sharedSquares<Square>()) {
    squares_.clear();
    quad_.begin();
}

void BillboardBatch::add(float cx, float cy, float cz, float s, float alpha) {
    squares_.push_back({cx, cy, cz, s, alpha});
}

void BillboardBatch::draw() {
    if (squares_.empty()) return;  // an empty glBegin/glEnd draws nothing either
    if (opaqueOverwrite()) {
        drawLastFirst();
    } else if (transparencyTrimmable()) {
        drawTrimmed();
    } else {
        drawInOrder();
    }
    squares_.clear();
}

bool BillboardBatch::opaqueOverwrite() const {
    // Colour alpha 1 at every vertex (the colour is clamped; NaN is not 1).
    for (const Square& q : squares_) {
        if (!(q.alpha >= 1.0f)) return false;
    }
    // Only filled pixels are worth it; feedback and selection see the squares in order.
    if (glInteger(GL_RENDER_MODE) != GL_RENDER || glInteger(GL_STENCIL_BITS) < 1) return false;
    // Blending that writes the source where its alpha is 1, no depth writes.
    if (!glIsEnabled(GL_BLEND) || glInteger(GL_BLEND_SRC_RGB) != GL_SRC_ALPHA ||
        glInteger(GL_BLEND_SRC_ALPHA) != GL_SRC_ALPHA || glInteger(GL_BLEND_DST_RGB) != GL_ONE_MINUS_SRC_ALPHA ||
        glInteger(GL_BLEND_DST_ALPHA) != GL_ONE_MINUS_SRC_ALPHA || glInteger(GL_BLEND_EQUATION_RGB) != GL_FUNC_ADD ||
        glInteger(GL_BLEND_EQUATION_ALPHA) != GL_FUNC_ADD) {
        return false;
    }
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    if (depthWrites) return false;
    // Nothing else that reads the stencil, lowers the alpha or makes a square
    // touch a pixel twice.
    GLint polygonModes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, polygonModes);
    if (glIsEnabled(GL_STENCIL_TEST) || glIsEnabled(GL_POLYGON_SMOOTH) || glIsEnabled(GL_ALPHA_TEST) ||
        polygonModes[0] != GL_FILL || polygonModes[1] != GL_FILL) {
        return false;
    }
    if (!textureKeepsAlpha()) return false;
    if (glActiveTextureARB != nullptr) {
        const GLint active = glInteger(GL_ACTIVE_TEXTURE_ARB);
        glActiveTextureARB(GL_TEXTURE1_ARB);
        const bool secondUnitUsed = anyTextureTargetEnabled();
        glActiveTextureARB(static_cast<GLenum>(active));
        if (secondUnitUsed) return false;
    }
    return true;
}

void BillboardBatch::drawInOrder() {
    glBegin(GL_QUADS);
    for (const Square& q : squares_) quad_.emit(q.cx, q.cy, q.cz, q.s, q.alpha);
    glEnd();
}

void BillboardBatch::drawLastFirst() {
    const GLint clearValue = glInteger(GL_STENCIL_CLEAR_VALUE);
    const GLint writeMask = glInteger(GL_STENCIL_WRITEMASK);
    const GLint function = glInteger(GL_STENCIL_FUNC);
    const GLint reference = glInteger(GL_STENCIL_REF);
    const GLint valueMask = glInteger(GL_STENCIL_VALUE_MASK);
    const GLint fail = glInteger(GL_STENCIL_FAIL);
    const GLint depthFail = glInteger(GL_STENCIL_PASS_DEPTH_FAIL);
    const GLint depthPass = glInteger(GL_STENCIL_PASS_DEPTH_PASS);

    // Nothing reads the stencil outside this draw.
    glStencilMask(~0u);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);  // a pixel is taken by the first square that passes the depth test
    glBegin(GL_QUADS);
    for (auto q = squares_.rbegin(); q != squares_.rend(); ++q) quad_.emit(q->cx, q->cy, q->cz, q->s, q->alpha);
    glEnd();
    glColor4f(1.0f, 1.0f, 1.0f, squares_.back().alpha);  // as the in-order draw leaves it

    glDisable(GL_STENCIL_TEST);
    glStencilFunc(static_cast<GLenum>(function), reference, static_cast<GLuint>(valueMask));
    glStencilOp(static_cast<GLenum>(fail), static_cast<GLenum>(depthFail), static_cast<GLenum>(depthPass));
    glStencilMask(static_cast<GLuint>(writeMask));
    glClearStencil(clearValue);
}

// ------------------------------------------------------------ transparency trim

bool BillboardBatch::transparencyTrimmable() const {
    return footprint_ != nullptr && footprint_->trimmableNow();
}

void BillboardBatch::drawTrimmed() {
    WindowProjector projector;
    projector.load();
    const float* mv = projector.mv;
    const double right[3] = {mv[0], mv[4], mv[8]};
    const double up[3] = {mv[1], mv[5], mv[9]};

    const PixelBox reach = projector.reach();

    const double texels = std::max(footprint_->width(), footprint_->height());
    constexpr double kMargin = 2.0;  // pixels around the projected part, for rounding

    // Window position of a square's point at texture coordinates (u, v).
    const auto place = [&](const Square& q, double u, double v, double* x, double* y) {
        const double a = 2.0 * u - 1.0, b = 2.0 * v - 1.0;
        const double c[3] = {q.cx, q.cy, q.cz};
        double p[3];
        for (int i = 0; i < 3; ++i) p[i] = c[i] + static_cast<double>(q.s) * (a * right[i] + b * up[i]);
        return projector.toWindow(p, x, y);
    };
    // The pixels a square covers, and within them those it can change (empty
    // when it changes none); false when a square cannot be placed on screen.
    const auto boxesOf = [&](const Square& q, PixelBox* whole, PixelBox* seen) {
        double x[4], y[4];
        const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k) {
            if (!place(q, uv[k][0], uv[k][1], &x[k], &y[k])) return false;
        }
        // From the shortest edge, the coarsest level a sample may read.
        double shortest = 1e300;
        for (int k = 0; k < 4; ++k) {
            const int n = (k + 1) % 4;
            shortest = std::min(shortest, std::hypot(x[n] - x[k], y[n] - y[k]));
        }
        *whole = intersect(reach, boxAround(x, y, 4, 0.0));
        int lastLevel = footprint_->levels() - 1;
        if (shortest > 0.0) {
            const double lod = std::log2(texels / shortest);
            lastLevel = std::min(lastLevel, std::max(0, static_cast<int>(std::ceil(lod)) + 1));
        }
        const AlphaFootprint::Range r = footprint_->rangeUpTo(lastLevel);
        *seen = {0, 0, 0, 0};
        if (r.u0 > r.u1) return true;
        const double part[4][2] = {{r.u0, r.v0}, {r.u1, r.v0}, {r.u1, r.v1}, {r.u0, r.v1}};
        for (int k = 0; k < 4; ++k) {
            if (!place(q, part[k][0], part[k][1], &x[k], &y[k])) return false;
        }
        *seen = intersect(reach, boxAround(x, y, 4, kMargin));
        return true;
    };

    // One box for the whole batch: the squares stay one primitive, as drawn
    // in order, so the rasterizer sees the same triangles either way.
    PixelBox covered = {0, 0, 0, 0}, changed = {0, 0, 0, 0};
    for (const Square& q : squares_) {
        PixelBox whole, seen;
        if (!std::isfinite(q.cx) || !std::isfinite(q.cy) || !std::isfinite(q.cz) || !std::isfinite(q.s) ||
            !boxesOf(q, &whole, &seen)) {
            drawInOrder();
            return;
        }
        covered = unite(covered, whole);
        changed = unite(changed, seen);
    }
    if (!changed.empty() && intersect(covered, changed) == covered) {
        drawInOrder();  // nothing to cut off
        return;
    }
    if (changed.empty()) changed = {reach.x0, reach.y0, reach.x0, reach.y0};  // nothing changes a pixel
    const ScissorScope scissor(changed);
    drawInOrder();
}
