// The particle framework: the dead test, the emitter step under a parent, the
// base emitter's draw sequence from a fixed seed, ageing in both directions of
// time, the placeholder marker and the billboard quad's geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/DemoGlobals.h"
#include "math/Matrix34.h"
#include "scene/ParticleSystem.h"
#include "tests/scene/ParticleTestSupport.h"
#include "tests/support/GlTest.h"

using parttest::Draws;

namespace {

// Column-major identity for setUpEyeSpace, under which window coordinates are world coordinates
// plus (512, 384).
const float kIdentityGl[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Rotation of 90 degrees about z with translation (10, 20, 30): (x, y, z) -> (10 - y, 20 + x, 30 + z).
Matrix34 turnedParent() {
    // m.m holds three rows of four: a 3x3 rotation with the translation in the fourth column, so
    // row 0 here, (0, -1, 0, 10), gives x' = -y + 10.
    Matrix34 m;
    const float rows[12] = {0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 30};
    for (int i = 0; i < 12; ++i) m.m[i] = rows[i];
    return m;
}

// Lets the tests check which capabilities a draw leaves on or off.
bool glFlag(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }

// Starts at 0, so a query that writes nothing reads as 0.
GLint glInt(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

}  // namespace

// Dead means life is not at least 1e-6, so NaN counts as dead because it fails the comparison, and
// infinity counts as live.
TEST(ParticleFramework, DeadWhileLifeIsNotAtLeastOneMillionth) {
    const struct {
        float life;
        bool dead;
    } cases[] = {
        {0.0f, true}, {-0.5f, true}, {9.9e-7f, true}, {std::numeric_limits<float>::quiet_NaN(), true},
        {1e-6f, false}, {0.65f, false}, {std::numeric_limits<float>::infinity(), false},
    };
    // The life is streamed so that a failing case can be told apart.
    for (const auto& c : cases) EXPECT_EQ(particleIsDead(c.life), c.dead) << c.life;
}

TEST(ParticleFramework, EmitterStepPlacesTheNodeUnderItsParentAndUpdatesChildren) {
    ParticleRoot root("emitter", "parent");
    auto* child = new ParticleRoot("child", "emitter");
    root.addChild(child);  // owned by root from here on
    // A fresh node starts with zero emitterValue, lastFrame and type.
    EXPECT_EQ(root.emitterValue, 0.0f);
    EXPECT_EQ(root.lastFrame, 0.0f);
    EXPECT_EQ(root.type, 0);

    root.position = Vector3(1, 2, 3);  // no track: the position stays as given
    const Matrix34 parent = turnedParent();
    // The parent maps (1, 2, 3) to (10 - 2, 20 + 1, 30 + 3) = (8, 21, 33).
    root.update(7.0f, parent);

    EXPECT_FLOAT_EQ(root.position.x, 8.0f);
    EXPECT_FLOAT_EQ(root.position.y, 21.0f);
    EXPECT_FLOAT_EQ(root.position.z, 33.0f);
    // The parent's rotation is kept, and the translation column is replaced by the transformed
    // position.
    const float expected[12] = {0, -1, 0, 8, 1, 0, 0, 21, 0, 0, 1, 33};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(root.localMatrix.m[i], expected[i]) << i;
    // lastFrame records the frame passed to update, and later steps are measured from it.
    EXPECT_EQ(root.lastFrame, 7.0f);
    // The child receives localMatrix: its own zero position lands on the emitter.
    EXPECT_EQ(child->lastFrame, 7.0f);
    EXPECT_FLOAT_EQ(child->position.x, 8.0f);
    EXPECT_FLOAT_EQ(child->position.y, 21.0f);
    EXPECT_FLOAT_EQ(child->position.z, 33.0f);
}

// The test replays the generator's sequence the way the base emitter should take it, one particle
// after another in index order.
TEST(ParticleFramework, BaseEmitterConsumesTheGeneratorInItsFixedPattern) {
    const int kCount = 500;
    ParticleSystem ps(kCount, "dust", "parent");
    ASSERT_EQ(ps.particles.size(), static_cast<size_t>(kCount));
    ps.position = Vector3(5, 6, 7);

    // Reads 4000 values ahead and reseeds with 1234, so update sees the same sequence; 500
    // particles taking at most five draws each need 2500 at most.
    Draws d(1234, 4000);
    ps.update(10.0f, g_matIdentity);

    // The step is the frame minus lastFrame, and here it matches the 10 passed to update.
    const float dt = 10.0f;
    int spawned = 0;
    for (int i = 0; i < kCount; ++i) {
        const Particle& p = *ps.particles[i];
        // Every particle starts dead here, so each takes one draw, and a value with remainder 1
        // modulo 100 respawns it.
        if (d.next() % 100 == 1) {
            ++spawned;
            // The three direction draws fill z, then y, then x: the first draw lands in dir.z.
            const float r1 = d.mod(100), r2 = d.mod(100), r3 = d.mod(100);
            const Vector3 dir(r3 * 0.01f, r2 * 0.01f, r1 * 0.01f);
            // speed lies between 0 and 999 * 0.0004 = 0.3996.
            const float speed = d.mod(1000) * 0.0004f;
            // A spawned particle moves in the same update that spawns it; for example, mod(1000) =
            // 500 gives speed 0.2 and step 2.
            const float step = dt * speed;
            EXPECT_FLOAT_EQ(p.direction.x, dir.x) << i;
            EXPECT_FLOAT_EQ(p.direction.y, dir.y) << i;
            EXPECT_FLOAT_EQ(p.direction.z, dir.z) << i;
            EXPECT_FLOAT_EQ(p.speed, speed) << i;
            EXPECT_FLOAT_EQ(p.position.x, 5.0f + dir.x * step) << i;
            EXPECT_FLOAT_EQ(p.position.y, 6.0f + dir.y * step) << i;
            EXPECT_FLOAT_EQ(p.position.z, 7.0f + dir.z * step) << i;
            // Life falls by 0.002 per frame unit, so 0.65 becomes 0.63, and size grows by 0.1 per
            // unit, so 0.5 becomes 1.5.
            EXPECT_FLOAT_EQ(p.life, 0.65f - dt * 0.002f) << i;
            EXPECT_FLOAT_EQ(p.size, 0.5f + dt * 0.1f) << i;
        } else {
            // Not spawned: stays at the origin, grows and fades below zero.
            EXPECT_EQ(p.position.x, 0.0f) << i;
            EXPECT_EQ(p.position.y, 0.0f) << i;
            EXPECT_EQ(p.position.z, 0.0f) << i;
            // Zero speed leaves the position alone, while size goes from 0 to 1 and life from 0 to
            // -0.02.
            EXPECT_FLOAT_EQ(p.size, dt * 0.1f) << i;
            EXPECT_FLOAT_EQ(p.life, -dt * 0.002f) << i;
        }
    }
    ASSERT_GT(spawned, 0);
    // Each particle takes one draw, and each spawn takes four more: three for the direction and
    // one for the speed.
    EXPECT_EQ(d.used(), static_cast<size_t>(kCount + 4 * spawned));
    // If update drew more or fewer values than counted, the next rand would differ from the value
    // after those counted.
    EXPECT_EQ(crt::rand(), d.following()) << "the update took a different number of draws";
    EXPECT_EQ(ps.lastFrame, 10.0f);
}

// With a step of 325, a spawn's life is 0.65 - 325 * 0.002 = 0, below the threshold, and particles
// that were not spawned fall to -0.65.
TEST(ParticleFramework, FirstUpdateAtFrame325KillsWhatItSpawns) {
    ParticleSystem ps(2000, "dust", "parent");
    crt::srand(99);
    ps.update(325.0f, g_matIdentity);
    int spawned = 0;
    for (const Particle* p : ps.particles) {
        // A spawn is recognised by a non-zero speed or direction, since neither is set otherwise.
        if (p->speed != 0.0f || p->direction.x != 0.0f || p->direction.y != 0.0f || p->direction.z != 0.0f) {
            ++spawned;
        }
        EXPECT_TRUE(particleIsDead(p->life)) << p->life;
    }
    // This makes sure the check above did see at least one spawn.
    EXPECT_GT(spawned, 0);
}

TEST(ParticleFramework, FramesGoingBackwardsRaiseLifeShrinkAndReverseMotion) {
    ParticleSystem ps(1, "dust", "parent");
    Particle& p = *ps.particles[0];
    p.life = 0.5f;
    p.size = 2.0f;
    p.speed = 1.0f;
    p.direction = Vector3(1, 0, 0);
    // The frame of 5 comes after 10, so dt is -5.
    ps.lastFrame = 10.0f;
    crt::srand(5);
    // Draws seeds 5 and reseeds 5 after one draw, so following() is the first value of the
    // sequence and must still be next if update draws nothing.
    const int expectedNext = Draws(5, 1).following();
    ps.update(5.0f, g_matIdentity);  // dt = -5
    // Life rises by 5 * 0.002 = 0.01, size drops by 5 * 0.1, and x moves from 0 by 1 * 1 * -5.
    EXPECT_FLOAT_EQ(p.life, 0.5f + 5.0f * 0.002f);
    EXPECT_FLOAT_EQ(p.size, 2.0f - 0.5f);
    EXPECT_FLOAT_EQ(p.position.x, -5.0f);
    EXPECT_EQ(crt::rand(), expectedNext) << "a live particle draws nothing";
}

TEST(ParticleFramework, PlaceholderKeepsItsRecordsAndOnlyMovesItsNode) {
    PlaceholderEmitter pe(10, "cloud", "parent");
    ASSERT_EQ(pe.records.size(), 10u);
    // Seeds the generator with 3; update must not consume any draw from it.
    const int expectedNext = Draws(3, 1).following();
    pe.position = Vector3(1, 2, 3);
    // turnedParent sends (1, 2, 3) to (8, 21, 33).
    pe.update(4.0f, turnedParent());
    EXPECT_EQ(crt::rand(), expectedNext);
    EXPECT_FLOAT_EQ(pe.position.x, 8.0f);
    EXPECT_EQ(pe.lastFrame, 4.0f);
    for (const PlainParticle& r : pe.records) {
        // Reads eleven floats from position onward as one flat run, and each must still be zero
        // after update.
        const float* f = r.position;
        for (int k = 0; k < 11; ++k) EXPECT_EQ(f[k], 0.0f);
    }
}

TEST(ParticleFramework, PlaceholderDrawsAWhiteMarkerEvenWithoutRecords) {
    ZZ_REQUIRE_GL();
    PlaceholderEmitter pe(0, "unknown", "parent");
    pe.position = Vector3(10, 20, 30);
    // Under the identity, update puts the node at its own position (10, 20, 30).
    pe.update(0.0f, g_matIdentity);
    parttest::setUpEyeSpace(kIdentityGl);
    // Lighting is on before the draw so the last check shows the draw leaves it on.
    glEnable(GL_LIGHTING);
    int result = 0;
    const auto prims = parttest::capture([&] { result = pe.draw(); });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(prims.size(), 3u);  // a strip through four points
    // The node, then one unit along x, then one more along y, then one unit along z from the node.
    const float pts[4][3] = {{10, 20, 30}, {11, 20, 30}, {11, 21, 30}, {10, 20, 31}};
    for (int s = 0; s < 3; ++s) {
        for (int e = 0; e < 2; ++e) {
            const auto& v = prims[s].vertices[e];
            // Feedback reports window coordinates, which are the eye coordinates shifted by (512,
            // 384); segment s joins point s and point s + 1.
            EXPECT_FLOAT_EQ(v.x, pts[s + e][0] + 512.0f) << s << e;
            EXPECT_FLOAT_EQ(v.y, pts[s + e][1] + 384.0f) << s << e;
            EXPECT_EQ(v.r, 1.0f);
            EXPECT_EQ(v.g, 1.0f);
            EXPECT_EQ(v.b, 1.0f);
        }
    }
    EXPECT_TRUE(glFlag(GL_LIGHTING));
}

TEST(ParticleFramework, BillboardsFaceTheEyeWithTheirLifeAsAlpha) {
    ZZ_REQUIRE_GL();
    // The global texture is saved and cleared so the billboards draw untextured; it is put back
    // right after the capture.
    NoiseTexture* saved = g_particleTexture;
    g_particleTexture = nullptr;
    ParticleSystem ps(2, "dust", "parent");
    ps.particles[0]->position = Vector3(10, 20, 30);
    ps.particles[0]->size = 5.0f;
    ps.particles[0]->life = 0.75f;
    ps.particles[1]->position = Vector3(-3, 4, -50);
    ps.particles[1]->size = 2.0f;
    ps.particles[1]->life = -0.5f;  // dead particles are drawn too, alpha clamped to 0

    // A view that turns the world: eye = Rx(40 deg) * Ry(-25 deg) * world + (7, -3, -100).
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(7, -3, -100);
    glRotatef(40, 1, 0, 0);
    glRotatef(-25, 0, 1, 0);
    float view[16];
    // Reads the product back in column-major order so the test can apply it to the positions
    // itself.
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    parttest::setUpEyeSpace(view);

    const auto prims = parttest::capture([&] { EXPECT_EQ(ps.draw(), 1); });
    g_particleTexture = saved;

    std::vector<parttest::FeedbackVertex> verts;
    for (const auto& p : prims) {
        // Every primitive must come back as a polygon.
        EXPECT_EQ(p.kind, static_cast<GLenum>(GL_POLYGON_TOKEN));
        verts.insert(verts.end(), p.vertices.begin(), p.vertices.end());
    }
    // Each corner is an offset in units of size followed by its s and t, going round from (-1,
    // -1).
    const float corners[4][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};
    for (int i = 0; i < 2; ++i) {
        const Particle& p = *ps.particles[i];
        const float* c = &p.position.x;
        float eye[3];
        // Column-major: eye component r is view[r] * x + view[4 + r] * y + view[8 + r] * z +
        // view[12 + r].
        for (int r = 0; r < 3; ++r) eye[r] = view[r] * c[0] + view[4 + r] * c[1] + view[8 + r] * c[2] + view[12 + r];
        for (const auto& k : corners) {
            // The offset is added in eye space, so the quad faces the eye whatever the view turns;
            // for particle 0 the corner (-1, -1) lies 5 below and 5 left of its centre.
            const float wx = eye[0] + k[0] * p.size + 512.0f;
            const float wy = eye[1] + k[1] * p.size + 384.0f;
            bool found = false;
            for (const auto& v : verts) {
                // Corners are matched by window position within 1e-3, because the order in which
                // vertices are emitted is not fixed.
                if (std::fabs(v.x - wx) < 1e-3f && std::fabs(v.y - wy) < 1e-3f) {
                    found = true;
                    EXPECT_FLOAT_EQ(v.s, k[2]);
                    EXPECT_FLOAT_EQ(v.t, k[3]);
                    // Alpha is the life clamped below at 0, so 0.75 stays 0.75 and -0.5 becomes 0.
                    EXPECT_NEAR(v.a, std::max(0.0f, p.life), 1e-6f);
                    EXPECT_EQ(v.r, 1.0f);
                }
            }
            EXPECT_TRUE(found) << "particle " << i << " corner (" << k[0] << ", " << k[1] << ")";
        }
    }
    // What the base drawing leaves behind.
    EXPECT_TRUE(glFlag(GL_LIGHTING));
    // Blending ends off and depth writes end back on, but the blend function is left as source
    // alpha over one minus source alpha.
    EXPECT_FALSE(glFlag(GL_BLEND));
    EXPECT_FALSE(glFlag(GL_CULL_FACE));
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
    EXPECT_EQ(glInt(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(glInt(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
}

TEST(ParticleFramework, EmptySystemDrawsNothing) {
    ZZ_REQUIRE_GL();
    NoiseTexture* saved = g_particleTexture;
    g_particleTexture = nullptr;
    // A negative count gives an empty particle list.
    ParticleSystem ps(-3, "dust", "parent");
    EXPECT_TRUE(ps.particles.empty());
    ps.position = Vector3(1, 2, 3);
    ps.update(1.0f, turnedParent());
    // An empty system still moves its node under the parent.
    EXPECT_FLOAT_EQ(ps.position.x, 8.0f);
    parttest::setUpEyeSpace(kIdentityGl);
    const auto prims = parttest::capture([&] { ps.draw(); });
    g_particleTexture = saved;
    // With no particles, the draw emits no primitive.
    EXPECT_TRUE(prims.empty());
}

namespace {

// A cleared surface (stencil too) with the left half covered by a black
// square nearer the eye than the squares drawn next; texture bound, 2D on.
void clearBehindOccluder(GLuint texture) {
    parttest::setUpEyeSpace(kIdentityGl);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClearStencil(0);
    // The stencil is cleared to zero, so any non-zero stencil value afterwards was written by the
    // draw.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Texturing is off while the occluder is drawn, so it comes out plain black.
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0, 1);
    glBegin(GL_QUADS);  // the occluder: the left half, in front of the squares
    glVertex3f(-512, -384, 50);
    glVertex3f(-100, -384, 50);
    glVertex3f(-100, 384, 50);
    glVertex3f(-512, 384, 50);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
}

struct BatchCase {
    const char* what;
    // When false, the texture is RGB, so every texel is opaque.
    bool rgbaTexture;     // a texture with alpha below 1 in places
    float alphas[4];      // colour alpha of each square, in draw order
    GLenum blendDst;
    // True only where every square ends fully opaque over replacing blending.
    bool lastFirst;       // whether the stencil-guided fill may be taken
};

// Overlapping squares over a half-screen occluder nearer the eye, drawn the
// way particles draw (blending, no depth writes, culling off), either through
// the batch or square by square in order; the whole surface read back.
std::vector<uint8_t> drawSquares(const BatchCase& c, bool batched, GLuint texture, int* stencilled) {
    // Among the shown callers, only the batch path may leave a non-zero stencil.
    clearBehindOccluder(texture);
    glEnable(GL_BLEND);
    // Either alpha blending over what lies behind or, with GL_ONE, adding to it.
    glBlendFunc(GL_SRC_ALPHA, c.blendDst);
    glDepthMask(GL_FALSE);
    // A stencil state of someone else's, to be found again after.
    glStencilFunc(GL_LEQUAL, 3, 0x0F);
    // These settings must come back unchanged after the batch.
    glStencilOp(GL_ZERO, GL_INVERT, GL_REPLACE);
    const float centres[4][2] = {{-150, 0}, {0, 40}, {60, -30}, {-20, -60}};
    const float sizes[4] = {200, 150, -120, 90};  // a negative size turns the square round
    if (batched) {
        BillboardBatch batch;
        // The squares lie at z = 0, -10, -20 and -30, all behind the occluder at z = 50.
        for (int i = 0; i < 4; ++i) batch.add(centres[i][0], centres[i][1], -10.0f * i, sizes[i], c.alphas[i]);
        batch.draw();
    } else {
        BillboardQuad quad;
        // In-order path: quad.begin() runs before glBegin, and each emit call inside the pair adds
        // one square.
        quad.begin();
        glBegin(GL_QUADS);
        for (int i = 0; i < 4; ++i) quad.emit(centres[i][0], centres[i][1], -10.0f * i, sizes[i], c.alphas[i]);
        glEnd();
    }
    // Blending is turned off and depth writes back on before the read, so both paths leave the
    // same state.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    std::vector<uint8_t> pixels = testgl::readFrame();
    std::vector<uint8_t> stencil(static_cast<size_t>(testgl::kWidth) * testgl::kHeight);
    // The stencil is read back to count the pixels the draw marked.
    glReadPixels(0, 0, testgl::kWidth, testgl::kHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    *stencilled = 0;
    for (uint8_t s : stencil) *stencilled += s != 0;
    return pixels;
}

}  // namespace

TEST(ParticleFramework, BatchesFillTheSamePixelsAsSquaresInOrder) {
    ZZ_REQUIRE_GL();
    // 4 x 4 texels of distinct colours, so each square shows where it lies; the
    // RGBA form is half transparent in one column.
    uint8_t rgb[16 * 3], rgba[16 * 4];
    for (int i = 0; i < 16; ++i) {
        // The colours are distinct per texel, so a shifted texture coordinate changes pixels.
        const uint8_t c[3] = {static_cast<uint8_t>(16 * i), static_cast<uint8_t>(255 - 9 * i),
                              static_cast<uint8_t>((i * 97) & 0xFF)};
        for (int k = 0; k < 3; ++k) rgb[3 * i + k] = rgba[4 * i + k] = c[k];
        // Texels in column 1 of each row get alpha 128, so that column is half transparent.
        rgba[4 * i + 3] = (i % 4 == 1) ? 128 : 255;
    }
    GLuint textures[2];
    glGenTextures(2, textures);
    const struct {
        GLuint id;
        GLenum format;
        const uint8_t* data;
    } uploads[2] = {{textures[0], GL_RGB, rgb}, {textures[1], GL_RGBA, rgba}};
    for (const auto& u : uploads) {
        glBindTexture(GL_TEXTURE_2D, u.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Modulate multiplies the square's colour, alpha included, by the texel.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(u.format), 4, 4, 0, u.format, GL_UNSIGNED_BYTE, u.data);
    }

    // Only the first case has every square opaque, since its alphas clamp to 1 over an RGB texture
    // with replacing blending; each of the others spoils that in one way.
    const BatchCase cases[] = {
        {"opaque squares, alpha clamped from above 1", false, {1.0f, 1.5f, 2.0f, 1.25f}, GL_ONE_MINUS_SRC_ALPHA, true},
        {"one square see-through", false, {1.0f, 0.5f, 1.0f, 1.0f}, GL_ONE_MINUS_SRC_ALPHA, false},
        {"a texture with alpha", true, {1.0f, 1.0f, 1.0f, 1.0f}, GL_ONE_MINUS_SRC_ALPHA, false},
        {"added, not laid over", false, {1.0f, 1.0f, 1.0f, 1.0f}, GL_ONE, false},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        const GLuint texture = c.rgbaTexture ? textures[1] : textures[0];
        int stencilledInOrder = 0, stencilledBatched = 0;
        const auto inOrder = drawSquares(c, false, texture, &stencilledInOrder);
        const auto batched = drawSquares(c, true, texture, &stencilledBatched);
        // The frames must match byte for byte.
        EXPECT_TRUE(inOrder == batched) << "the batch changed pixels";
        // The in-order path never touches the stencil.
        EXPECT_EQ(stencilledInOrder, 0);
        EXPECT_EQ(stencilledBatched > 0, c.lastFirst) << stencilledBatched << " pixels stencilled";

        // The state left: the stencil as it was, the colour of the last square.
        EXPECT_FALSE(glFlag(GL_STENCIL_TEST));
        EXPECT_EQ(glInt(GL_STENCIL_FUNC), GL_LEQUAL);
        EXPECT_EQ(glInt(GL_STENCIL_REF), 3);
        EXPECT_EQ(glInt(GL_STENCIL_VALUE_MASK), 0x0F);
        EXPECT_EQ(glInt(GL_STENCIL_FAIL), GL_ZERO);
        EXPECT_EQ(glInt(GL_STENCIL_PASS_DEPTH_FAIL), GL_INVERT);
        EXPECT_EQ(glInt(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
        EXPECT_EQ(glInt(GL_STENCIL_CLEAR_VALUE), 0);
        GLfloat colour[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, colour);
        // The current colour keeps the last alpha as given, unclamped, so 1.25 in the first case.
        EXPECT_FLOAT_EQ(colour[3], c.alphas[3]);
    }
    // Stencil state is reset to its defaults so later tests start clean.
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDeleteTextures(2, textures);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glDepthFunc(GL_LESS);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

namespace {

// Squares over a half-screen occluder, filled the way the smoke classes fill
// them, through a batch (with or without the texture's footprint) or square by
// square; returns the surface and counts the fragments that reached blending.
// States in which a fragment of a clear texel still changes the frame, so
// that nothing may be trimmed.
enum class Spoiler {
    // Nothing prevents trimming.
    None,
    DepthWrites,  // depth writes on
    Decal,        // the decal environment takes the colour's alpha, not the texel's
    Unbound,      // no texture bound: the squares are plain colour
    Other,        // another texture of the same size bound, opaque throughout
};

struct TrimCase {
    const char* what;
    GLenum filter;
    bool mipmaps;
    // Width and height of the square texture.
    int side;          // texels
    Spoiler spoiler;
    float squares[5][4];  // centre x, y, half edge, alpha
};

// mode 0 draws square by square, mode 1 uses a batch without the footprint and mode 2 uses a batch
// with it.
std::vector<uint8_t> drawTrimCase(const TrimCase& c, int mode, GLuint texture, const AlphaFootprint& footprint,
                                  GLuint* fragments) {
    clearBehindOccluder(texture);
    // Unbinds the texture that clearBehindOccluder bound.
    if (c.spoiler == Spoiler::Unbound) glBindTexture(GL_TEXTURE_2D, 0);
    GLuint other = 0;
    if (c.spoiler == Spoiler::Other) {
        // Every byte is 200, so no texel is clear.
        const std::vector<uint8_t> opaque(static_cast<size_t>(c.side) * c.side * 4, 200);
        glGenTextures(1, &other);
        glBindTexture(GL_TEXTURE_2D, other);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, c.side, c.side, 0, GL_RGBA, GL_UNSIGNED_BYTE, opaque.data());
    }
    // Decal takes alpha from the colour; every other case modulates by the texel.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, c.spoiler == Spoiler::Decal ? GL_DECAL : GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(c.spoiler == Spoiler::DepthWrites ? GL_TRUE : GL_FALSE);
    *fragments = testgl::samplesPassed([&] {
        if (mode == 0) {
            BillboardQuad quad;
            quad.begin();
            glBegin(GL_QUADS);
            for (int i = 0; i < 5; ++i) {
                quad.emit(c.squares[i][0], c.squares[i][1], -10.0f * i, c.squares[i][2], c.squares[i][3]);
            }
            glEnd();
        } else {
            BillboardBatch batch(mode == 2 ? &footprint : nullptr);
            for (int i = 0; i < 5; ++i) batch.add(c.squares[i][0], c.squares[i][1], -10.0f * i, c.squares[i][2], c.squares[i][3]);
            batch.draw();
        }
    });
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Modulate is restored for the next case.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (other != 0) glDeleteTextures(1, &other);
    return testgl::readFrame();
}

}  // namespace

TEST(ParticleFramework, FootprintsKeepTheTextureRangesThatCanShow) {
    ZZ_REQUIRE_GL();
    // 16 x 16 texels, alpha only in columns 5-9 and rows 3-12 at level 0; a
    // second texture shows at its edge column.
    uint8_t inner[16 * 16 * 4] = {}, edge[16 * 16 * 4] = {};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Alpha 200 in columns 5 to 9 and rows 3 to 12, and 0 elsewhere.
            inner[(y * 16 + x) * 4 + 3] = (x >= 5 && x <= 9 && y >= 3 && y <= 12) ? 200 : 0;
            // A single texel at column 0, row 7, with alpha 1.
            edge[(y * 16 + x) * 4 + 3] = (x == 0 && y == 7) ? 1 : 0;
        }
    }
    GLuint textures[2];
    glGenTextures(2, textures);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, inner);
    // Builds the coarser levels on top of level 0.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, inner);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, edge);
    glBindTexture(GL_TEXTURE_2D, 0);

    AlphaFootprint f;
    f.measure(textures[0]);
    ASSERT_TRUE(f.measured());
    EXPECT_EQ(f.levels(), 5);  // 16, 8, 4, 2, 1
    // measure leaves no texture bound.
    EXPECT_EQ(glInt(GL_TEXTURE_BINDING_2D), 0);
    const AlphaFootprint::Range r0 = f.rangeUpTo(0);
    EXPECT_FLOAT_EQ(r0.u0, 4.5f / 16);  // a linear sample reads texel 5 from half a texel before it
    // The last visible column is 9, and its linear reach ends half a texel past its far edge: (10
    // + 0.5) / 16.
    EXPECT_FLOAT_EQ(r0.u1, 10.5f / 16);
    EXPECT_FLOAT_EQ(r0.v0, 2.5f / 16);
    // Rows 3 to 12 widen to (3 - 0.5) / 16 and (13 + 0.5) / 16.
    EXPECT_FLOAT_EQ(r0.v1, 13.5f / 16);
    const AlphaFootprint::Range all = f.rangeUpTo(99);  // the 1 x 1 level shows everywhere
    EXPECT_EQ(all.u0, 0.0f);
    EXPECT_EQ(all.u1, 1.0f);

    AlphaFootprint e;
    e.measure(textures[1]);
    const AlphaFootprint::Range r = e.rangeUpTo(0);  // the edge may be read from the other side
    EXPECT_EQ(r.u0, 0.0f);
    EXPECT_EQ(r.u1, 1.0f);
    // Row 7 alone widens by half a texel each way: 6.5 / 16 to 8.5 / 16.
    EXPECT_FLOAT_EQ(r.v0, 6.5f / 16);
    EXPECT_FLOAT_EQ(r.v1, 8.5f / 16);

    AlphaFootprint none;
    none.measure(static_cast<GLuint>(-1));  // a load that failed
    EXPECT_FALSE(none.measured());
    glDeleteTextures(2, textures);
    // None of the above, including the measure with the handle that failed, may leave a GL error.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(ParticleFramework, TrimmedBatchesFillTheSamePixelsAsSquaresInOrder) {
    ZZ_REQUIRE_GL();
    // Distinct colours, alpha only in a middle block: most of each square is clear.
    const auto texelsOfSide = [](int n) {
        std::vector<uint8_t> texels(static_cast<size_t>(n) * n * 4);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                uint8_t* t = texels.data() + (y * n + x) * 4;
                t[0] = static_cast<uint8_t>(16 * x);
                t[1] = static_cast<uint8_t>(255 - 16 * y);
                t[2] = static_cast<uint8_t>((x * y * 7) & 0xFF);
                // Texels whose x / n lies in [5/16, 10/16] and y / n in [4/16, 11/16] show; for n
                // = 16 that is columns 5 to 10 and rows 4 to 11.
                const bool shows = 16 * x >= 5 * n && 16 * x <= 10 * n && 16 * y >= 4 * n && 16 * y <= 11 * n;
                // Alpha is 60 + 160 * x / n, so with n = 16 column 5 gets 110 and column 10 gets
                // 160.
                t[3] = shows ? static_cast<uint8_t>(60 + (10 * 16 * x) / n) : 0;
            }
        }
        return texels;
    };
    const TrimCase cases[] = {
        {"linear, large squares, one turned round by a negative size",
         GL_LINEAR, false, 16, Spoiler::None,
         {{-150, 0, 200, 1.0f}, {0, 40, 150, 0.8f}, {60, -30, -120, 2.0f}, {-20, -60, 90, 0.5f}, {30, 10, 60, 1.0f}}},
        {"nearest, squares half off the surface", GL_NEAREST, false, 16, Spoiler::None,
         {{480, 0, 100, 1.0f}, {500, 50, 80, 0.9f}, {470, -40, 120, 1.0f}, {510, 20, 140, 0.7f}, {490, -10, 70, 1.0f}}},
        {"mipmaps, squares smaller than the texture that read coarser levels", GL_LINEAR_MIPMAP_LINEAR, true, 256, Spoiler::None,
         {{100, 100, 40, 1.0f}, {120, 90, 30, 1.0f}, {110, 95, 20, 1.0f}, {130, 80, 12, 0.9f}, {140, 100, 50, 1.0f}}},
        {"depth writes on: nothing trimmed", GL_LINEAR, false, 16, Spoiler::DepthWrites,
         {{-150, 0, 200, 1.0f}, {0, 40, 150, 0.8f}, {60, -30, -120, 2.0f}, {-20, -60, 90, 0.5f}, {30, 10, 60, 1.0f}}},
        {"decal environment: nothing trimmed", GL_LINEAR, false, 16, Spoiler::Decal,
         {{-150, 0, 200, 1.0f}, {0, 40, 150, 0.8f}, {60, -30, -120, 2.0f}, {-20, -60, 90, 0.5f}, {30, 10, 60, 1.0f}}},
        {"no texture bound: nothing trimmed", GL_LINEAR, false, 16, Spoiler::Unbound,
         {{-150, 0, 200, 1.0f}, {0, 40, 150, 0.8f}, {60, -30, -120, 2.0f}, {-20, -60, 90, 0.5f}, {30, 10, 60, 1.0f}}},
        {"another texture bound: nothing trimmed", GL_LINEAR, false, 16, Spoiler::Other,
         {{-150, 0, 200, 1.0f}, {0, 40, 150, 0.8f}, {60, -30, -120, 2.0f}, {-20, -60, 90, 0.5f}, {30, 10, 60, 1.0f}}},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.what);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(c.filter));
        // A magnification filter cannot be a mipmap filter, so mipmap cases magnify linearly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, c.filter == GL_NEAREST ? GL_NEAREST : GL_LINEAR);
        const std::vector<uint8_t> texels = texelsOfSide(c.side);
        if (c.mipmaps) {
            gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, c.side, c.side, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, c.side, c.side, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        }
        AlphaFootprint footprint;
        footprint.measure(texture);
        GLuint inOrderCount = 0, plainCount = 0, trimmedCount = 0;
        const auto inOrder = drawTrimCase(c, 0, texture, footprint, &inOrderCount);
        const auto plain = drawTrimCase(c, 1, texture, footprint, &plainCount);
        const auto trimmed = drawTrimCase(c, 2, texture, footprint, &trimmedCount);
        EXPECT_TRUE(inOrder == plain) << "the batch changed pixels";
        EXPECT_TRUE(inOrder == trimmed) << "the trimmed batch changed pixels";
        // A batch without a footprint passes exactly the fragments that in-order drawing passes.
        EXPECT_EQ(plainCount, inOrderCount);
        // A spoiler forbids trimming, so the count must match; otherwise the footprint has to cut
        // fragments.
        if (c.spoiler != Spoiler::None) {
            EXPECT_EQ(trimmedCount, inOrderCount);
        } else {
            EXPECT_LT(trimmedCount, inOrderCount) << "nothing was cut off";
        }
        // The state left: scissoring as it was, the colour of the last square.
        EXPECT_FALSE(glFlag(GL_SCISSOR_TEST));
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(box[2], testgl::kWidth);
        EXPECT_EQ(box[3], testgl::kHeight);
        GLfloat colour[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, colour);
        // The current colour holds the fifth square's alpha.
        EXPECT_FLOAT_EQ(colour[3], c.squares[4][3]);
        glDeleteTextures(1, &texture);
    }
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    // Texturing off and lighting on again for the tests that follow, with no GL error left
    // pending.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
