// The particle classes: the type-name table, each class's draw sequence and
// time-step rule from a fixed seed, and the GL state each draw leaves behind.
// The textures' files are absent here, so the loads give -1 (with their box).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <algorithm>

#include "core/DemoGlobals.h"
#include "platform/win32/testcontrol.h"
#include "resources/Noise.h"
#include "resources/TextureManager.h"
#include "scene/NoiseTexture.h"
#include "scene/ParticleClasses.h"
#include "tests/resources/DataFolder.h"
#include "tests/scene/ParticleTestSupport.h"
#include "tests/support/GlTest.h"

using parttest::Draws;

namespace {

// All-ones texture id, compared against the textures of systems whose image files are absent.
constexpr GLuint kFailed = static_cast<GLuint>(-1);
// Column-major 4 × 4 identity, passed to the eye-space setup.
const float kIdentityGl[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

GLint glInt(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

bool glFlag(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }

// The generator state the tests rely on is only theirs once the noise tables
// (whose first use reseeds the generator) exist.
class ParticleClasses : public ::testing::Test {
protected:
    // The noise3f call builds the noise tables before any test seeds the generator. The shared
    // g_particleTexture is created once and kept for all later tests.
    void SetUp() override {
        ZZ_REQUIRE_GL();
        win32test::recordMessageBoxes(true);
        noise3f(0.5f, 0.5f, 0.5f);
        if (g_particleTexture == nullptr) {
            g_particleTexture = new NoiseTexture("particle sys smoke", 32, 32);
            g_particleTexture->load();
        }
    }
    // Failed texture loads raise boxes; these are discarded here and recording stops, so one
    // test's boxes never reach the next.
    void TearDown() override {
        win32test::takeMessageBoxes();
        win32test::recordMessageBoxes(false);
    }
};

// Quads come back as one polygon of four vertices or as two triangles.
size_t quadCount(const std::vector<parttest::FeedbackPrimitive>& prims) {
    // A 4-vertex polygon counts as one quad and every two triangles as one, so 3 polygons and 4
    // triangles give 5; primitives of any other size are ignored.
    size_t triangles = 0, quads = 0;
    for (const auto& p : prims) {
        if (p.vertices.size() == 4) ++quads;
        if (p.vertices.size() == 3) ++triangles;
    }
    return quads + triangles / 2;
}

// Centre of the first quad, in window coordinates.
std::pair<float, float> firstQuadCentre(const std::vector<parttest::FeedbackPrimitive>& prims) {
    // The box grows over the first primitives only: it stops after a 4-vertex polygon once 4
    // vertices are seen, or after 6 vertices (two triangles).
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    size_t seen = 0;
    for (const auto& p : prims) {
        for (const auto& v : p.vertices) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
        seen += p.vertices.size();
        if (seen >= 4 && (p.vertices.size() == 4 || seen >= 6)) break;
    }
    return {(minX + maxX) / 2, (minY + maxY) / 2};
}

}  // namespace

// The first matching prefix wins and matching is case-sensitive: "smoke2b" gets the 50-count entry
// while "smoke03" falls to plain "smoke", "Smoke", "smok" and "" fall back to the placeholder, and
// bare "cloud" matches none of "cloud1", "cloud2" or "cloud3".
TEST(ParticleTypeTable, FirstMatchingPrefixGivesClassAndCount) {
    const struct {
        const char* name;
        ParticleClass cls;
        int count;
    } cases[] = {
        {"smoke2b", ParticleClass::Smoke, 50},        {"smoke03", ParticleClass::Smoke, 150},
        {"smoke", ParticleClass::Smoke, 150},         {"pipe_left", ParticleClass::Pipe, 100},
        {"cloud2", ParticleClass::CloudBank, 60},     {"cloud3x", ParticleClass::CloudBank, 30},
        {"cloud1", ParticleClass::Cloud, 200},        {"cloud", ParticleClass::Placeholder, 10},
        {"factorysmoke", ParticleClass::FactorySmoke, 100}, {"airbubble", ParticleClass::AirBubble, 150},
        {"enginesmoke_left", ParticleClass::EngineSmoke, 50}, {"Smoke", ParticleClass::Placeholder, 10},
        {"", ParticleClass::Placeholder, 10},         {"smok", ParticleClass::Placeholder, 10},
    };
    for (const auto& c : cases) {
        const ParticleType& t = particleTypeFor(c.name);
        EXPECT_EQ(t.cls, c.cls) << c.name;
        EXPECT_EQ(t.count, c.count) << c.name;
    }
    // A null name also gives the placeholder.
    EXPECT_EQ(particleTypeFor(nullptr).cls, ParticleClass::Placeholder);
}

TEST_F(ParticleClasses, FactoryBuildsEachClassWithItsCountAndName) {
    struct Case {
        const char* name;
        size_t count;
        size_t (*records)(ParticleRoot*);
    };
    // Each lambda casts to the concrete class by reference, so a wrong class throws std::bad_cast
    // and fails the test instead of reading a wrong member.
    const Case cases[] = {
        {"smoke2", 50, [](ParticleRoot* r) { return dynamic_cast<SmokeParticles&>(*r).particles.size(); }},
        {"pipe", 100, [](ParticleRoot* r) { return dynamic_cast<PipeParticles&>(*r).pipeParticles.size(); }},
        {"cloud2", 60, [](ParticleRoot* r) { return dynamic_cast<CloudBankParticles&>(*r).particles.size(); }},
        {"cloud1", 200, [](ParticleRoot* r) { return dynamic_cast<CloudParticles&>(*r).cloudParticles.size(); }},
        {"factorysmoke", 100,
         [](ParticleRoot* r) { return dynamic_cast<FactorySmokeParticles&>(*r).particles.size(); }},
        {"airbubble", 150, [](ParticleRoot* r) { return dynamic_cast<AirBubbleParticles&>(*r).records.size(); }},
        {"enginesmoke_left", 50,
         [](ParticleRoot* r) { return dynamic_cast<EngineSmokeParticles&>(*r).particles.size(); }},
        {"cloud", 10, [](ParticleRoot* r) { return dynamic_cast<PlaceholderEmitter&>(*r).records.size(); }},
    };
    for (const Case& c : cases) {
        ParticleRoot* node = createParticleSystem(c.name, "parent");
        ASSERT_NE(node, nullptr) << c.name;
        EXPECT_EQ(c.records(node), c.count) << c.name;
        EXPECT_STREQ(node->name, c.name);
        EXPECT_STREQ(node->parentName, "parent");
        EXPECT_EQ(node->type, 0);
        delete node;
    }
}

TEST_F(ParticleClasses, EngineSmokeStartedLateSpawnsAllAndThenGainsLife) {
    EngineSmokeParticles es(50, "enginesmoke", "parent");
    // The texture is already the failed id before init(), since the image files are absent here.
    EXPECT_EQ(es.texture, kFailed);
    es.init();
    es.position = Vector3(1, 2, 3);
    // d replays the generator from seed 77, so each expected field is rebuilt from the same draws
    // in the same order; the final crt::rand() check proves the update consumed exactly those
    // draws.
    Draws d(77, 200);
    es.update(300.0f, g_matIdentity);  // lastFrame becomes 300, dt = 0
    EXPECT_EQ(es.lastFrame, 300.0f);
    for (const Particle* p : es.particles) {
        // Two draws per spawn, with the first going to direction.z and the second to direction.x.
        const float r1 = d.mod(100), r2 = d.mod(100);
        EXPECT_FLOAT_EQ(p->life, 0.85f);
        EXPECT_EQ(p->size, 10.0f);
        EXPECT_EQ(p->speed, 0.0f);
        EXPECT_FLOAT_EQ(p->direction.x, r2 * 0.01f);
        EXPECT_EQ(p->direction.y, 0.0f);
        EXPECT_FLOAT_EQ(p->direction.z, r1 * 0.01f);
        EXPECT_FLOAT_EQ(p->position.x, 1.0f);
        EXPECT_FLOAT_EQ(p->position.z, 3.0f);
    }
    EXPECT_EQ(crt::rand(), d.following());

    es.update(301.0f, g_matIdentity);  // dt = 300 - 301 = -1
    // With dt = -1, life rises by 0.01, from 0.85 to 0.86.
    for (const Particle* p : es.particles) EXPECT_FLOAT_EQ(p->life, 0.86f);

    EngineSmokeParticles early(1, "enginesmoke", "parent");
    early.update(1.0f, g_matIdentity);  // lastFrame stays 0: dt = 0.1
    EXPECT_FLOAT_EQ(early.particles[0]->life, 0.85f - 0.1f * 0.01f);
}

TEST_F(ParticleClasses, FactorySmokeStepsByMinusTheFrame) {
    FactorySmokeParticles fs(3, "factorysmoke", "parent");
    fs.position = Vector3(-4, 5, 6);
    Draws d(4242, 40);
    // dt is lastFrame minus frame, 0 - 4 = -4, and lastFrame is not advanced by this class.
    fs.update(4.0f, g_matIdentity);  // lastFrame stays 0: dt = -4
    const float dt = -4.0f;
    for (const Particle* p : fs.particles) {
        // Eight draws per spawn: life, size, two for the second direction, three for the first,
        // then speed; a draw of 50 gives life 0.75.
        const float life = d.mod(100) * 0.005f + 0.5f;
        const float size = d.mod(100) * 0.014285714f + 4.0f;
        const float r3 = d.mod(100), r4 = d.mod(100);
        const Vector3 dir2(r4 * 0.005f, r3 * 0.005f, 0.0f);
        const float r5 = d.mod(100), r6 = d.mod(100), r7 = d.mod(100);
        const Vector3 dir(r7 * 0.001f, r6 * 0.005f + 0.5f, r5 * 0.001f);
        const float speed = d.mod(100) * 0.02f;
        // Speed loses 0.01 and is clamped at zero, so a speed draw of 0 leaves e = 0 and the
        // particle does not move.
        float e = speed - 0.01f;
        if (e < 0.0f) e = 0.0f;
        // life² weights the first direction against the second: life 0.75 gives f = 0.5625 and
        // 0.4375 for dir2.
        const float f = life * life;
        const float a = f * e * dt, b = (1.0f - f) * e * dt;
        EXPECT_FLOAT_EQ(p->position.x, -4.0f + (dir.x * a + dir2.x * b));
        EXPECT_FLOAT_EQ(p->position.y, 5.0f + (dir.y * a + dir2.y * b));
        EXPECT_FLOAT_EQ(p->position.z, 6.0f + (dir.z * a + dir2.z * b));
        EXPECT_FLOAT_EQ(p->speed, e);
        // With dt = -4, life grows by 0.04 and size shrinks by 0.0102.
        EXPECT_FLOAT_EQ(p->life, life - dt * 0.01f);
        EXPECT_FLOAT_EQ(p->size, size + dt * 0.00255f);
    }
    EXPECT_EQ(crt::rand(), d.following());
    EXPECT_EQ(fs.lastFrame, 0.0f);
}

TEST_F(ParticleClasses, CloudsReseedAtConstructionAndStepByATenthFirst) {
    CloudParticles cp(300, "cloud1", "parent");
    // After construction the generator is expected to continue from seed 10.
    EXPECT_EQ(crt::rand(), Draws(10, 1).following()) << "the constructor ends with srand(10)";
    ASSERT_NE(cp.noiseTexture, nullptr);
    EXPECT_EQ(cp.noiseTexture->width, 64);

    cp.position = Vector3(100, 0, -100);
    Draws d(31, 4000);
    // The first update steps by dt = 0.1, whatever the frame.
    cp.update(50.0f, g_matIdentity);
    const float dt = 0.1f;
    int spawned = 0;
    for (const CloudParticle& c : cp.cloudParticles) {
        // One gate draw per record; only a value whose remainder by 100 is 1 spawns, and the
        // others just age from life 0 to -0.0001.
        if (d.next() % 100 != 1) {
            EXPECT_FLOAT_EQ(c.life, -dt * 0.001f);
            continue;
        }
        ++spawned;
        float q[7];
        // A spawn takes six offset draws, three direction draws and one speed draw; speed is at
        // most 999 × 0.0004 = 0.3996.
        for (int k = 1; k <= 6; ++k) q[k] = d.q();
        const float r7 = d.mod(100), r8 = d.mod(100), r9 = d.mod(100);
        const float speed = d.mod(1000) * 0.0004f;
        const float step = dt * speed;
        EXPECT_FLOAT_EQ(c.position.x, (100.0f + (q[5] - q[6]) * 50.0f) + r9 * 0.01f * step);
        EXPECT_FLOAT_EQ(c.position.y, (0.0f + (q[3] - q[4]) * 40.0f) + r8 * 0.01f * step);
        EXPECT_FLOAT_EQ(c.position.z, (-100.0f + (q[1] - q[2]) * 50.0f) + r7 * 0.01f * step);
        EXPECT_FLOAT_EQ(c.life, 0.5f - dt * 0.001f);
        EXPECT_EQ(c.size, 0.5f);
    }
    EXPECT_GT(spawned, 0);
    EXPECT_EQ(crt::rand(), d.following());
    EXPECT_EQ(cp.lastFrame, 50.0f);
}

TEST_F(ParticleClasses, CloudBankIsLaidOutOnceRelativeToTheEmitter) {
    CloudBankParticles cb(30, "cloud3", "parent");
    // The "cloud3" type sets spread to 25.
    EXPECT_EQ(cb.spread, 25.0f);
    cb.position = Vector3(1000, 0, 0);
    Draws d(555, 400);
    cb.update(0.0f, g_matIdentity);
    for (const Particle* p : cb.particles) {
        float q[9];
        for (int k = 1; k <= 6; ++k) q[k] = d.q();
        // Height is clamped at zero, so no bank particle lies below the emitter.
        const float h = std::max(q[3] - q[4], 0.0f);
        const Vector3 v((q[5] - q[6]) * 5.5f * 750.0f, h * 750.0f, (q[1] - q[2]) * 5.5f * 750.0f);
        const float dist = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // Size falls off with distance: at distance 0 the factor is 1 - e^-2 ≈ 0.865, and from
        // 7500 units on it is clamped to 0, leaving only the 125 base.
        const float b = std::max(0.0f, 1.0f - std::exp(dist / 3750.0f - 2.0f));
        q[7] = d.q();
        q[8] = d.q();
        // Five more draws are consumed and unused, making 13 per spawn.
        for (int k = 9; k <= 13; ++k) d.next();
        EXPECT_NEAR(p->position.x, v.x, 1e-3f);
        EXPECT_NEAR(p->position.y, v.y, 1e-3f);
        EXPECT_NEAR(p->position.z, v.z, 1e-3f);
        EXPECT_GE(p->position.y, 0.0f);
        EXPECT_NEAR(p->size, std::fabs(q[7] - q[8] + 0.5f) * b * 25.0f * 100.0f + 125.0f, 1e-3f);
        EXPECT_GE(p->size, 125.0f);
        EXPECT_FLOAT_EQ(p->life, 0.6f);
        EXPECT_EQ(p->speed, 0.0f);
    }
    EXPECT_EQ(crt::rand(), d.following()) << "thirteen draws per spawn";

    const Particle before = *cb.particles[7];
    // Reseeding lets the check below prove that the second update takes no draws at all and leaves
    // particle 7 unchanged.
    crt::srand(1);
    const int next = Draws(1, 1).following();
    cb.update(100.0f, g_matIdentity);
    EXPECT_EQ(crt::rand(), next) << "a laid-out bank draws nothing";
    EXPECT_EQ(cb.particles[7]->position.x, before.position.x);
    EXPECT_EQ(cb.particles[7]->size, before.size);

    // Quads are centred at emitter + position.
    parttest::setUpEyeSpace(kIdentityGl);
    glScalef(0.01f, 0.01f, 0.0001f);  // the bank spans thousands of units
    const auto prims = parttest::capture([&] { cb.draw(); });
    EXPECT_EQ(quadCount(prims), 30u);
    const auto centre = firstQuadCentre(prims);
    // Stored positions are relative to the emitter, so the drawn quad's centre is (1000 + x)
    // scaled by 0.01; the bank's draw also leaves face culling enabled.
    EXPECT_NEAR(centre.first, (1000.0f + cb.particles[0]->position.x) * 0.01f + 512.0f, 1e-2f);
    EXPECT_NEAR(centre.second, cb.particles[0]->position.y * 0.01f + 384.0f, 1e-2f);
    EXPECT_TRUE(glFlag(GL_CULL_FACE));
}

TEST_F(ParticleClasses, PipeSpawnsFiveInAHundredAfterItsFirstTenthStep) {
    PipeParticles pp(400, "pipe", "parent");
    EXPECT_EQ(pp.texture, kFailed);
    pp.init();
    pp.position = Vector3(0, -5, 0);
    Draws d(909, 4000);
    pp.update(10.0f, g_matIdentity);
    const float dt = 0.1f;
    int spawned = 0;
    for (const PipeParticle& p : pp.pipeParticles) {
        // One gate draw per record; remainders 0 to 4 spawn (5 in 100), and the others age from
        // zero with size 1 + 0.015 and stay at height 0.
        if (d.next() % 100 >= 5) {
            EXPECT_FLOAT_EQ(p.life, -dt * 0.008f);
            EXPECT_FLOAT_EQ(p.size, 1.0f + dt * 0.15f);
            EXPECT_EQ(p.position.y, 0.0f);
            continue;
        }
        ++spawned;
        // A spawn takes four more draws: life, speed, then the two direction components with the
        // second going to x.
        const float life = d.mod(100) * 0.005f + 0.4f;
        const float speed = d.mod(100) * 0.01f;
        const float r3 = d.mod(100), r4 = d.mod(100);
        EXPECT_FLOAT_EQ(p.life, life);
        EXPECT_FLOAT_EQ(p.speed, speed);
        // New particles start at size 10 and grow by dt × 0.15 in this same step, giving 10.015.
        EXPECT_FLOAT_EQ(p.size, 10.0f + dt * 0.15f);
        EXPECT_FLOAT_EQ(p.direction.x, r4 * 0.0025f);
        EXPECT_FLOAT_EQ(p.direction.z, r3 * 0.0025f);
        EXPECT_FLOAT_EQ(p.position.y, -5.0f + 1.0f * dt * speed);
    }
    EXPECT_GT(spawned, 0);
    EXPECT_EQ(crt::rand(), d.following());

    // Then dt = lastFrame - frame: sizes shrink by 0.15 per frame.
    const float size0 = pp.pipeParticles[0].size;
    // dt is now lastFrame minus frame, 10 - 12 = -2, so size changes by -2 × 0.15 = -0.3.
    pp.update(12.0f, g_matIdentity);
    EXPECT_FLOAT_EQ(pp.pipeParticles[0].size, size0 - 2.0f * 0.15f);
}

TEST_F(ParticleClasses, SmokeStepIsASawToothAndSpawnsTakeFiveDraws) {
    SmokeParticles sp(2, "smoke", "parent");
    sp.position = Vector3(1, 2, 3);
    Draws d(17, 20);
    sp.update(0.0f, g_matIdentity);  // dt = 0
    for (const Particle* p : sp.particles) {
        // Five draws per spawn: z offset, x offset, z direction, x direction, then speed; y stays
        // at the emitter's height.
        const float r1 = d.mod(100), r2 = d.mod(100), r3 = d.mod(100), r4 = d.mod(100);
        const float speed = d.mod(100) * 0.00125f;
        EXPECT_FLOAT_EQ(p->position.x, 1.0f + r2 * 0.2f);
        EXPECT_FLOAT_EQ(p->position.y, 2.0f);
        EXPECT_FLOAT_EQ(p->position.z, 3.0f + r1 * 0.2f);
        EXPECT_FLOAT_EQ(p->direction.x, r4 * 0.01f);
        EXPECT_FLOAT_EQ(p->direction.z, r3 * 0.01f);
        EXPECT_FLOAT_EQ(p->speed, speed);
        EXPECT_FLOAT_EQ(p->life, 0.85f);
        EXPECT_EQ(p->size, 1.0f);
    }
    EXPECT_EQ(crt::rand(), d.following());

    const struct {
        float frame, dt;
    } steps[] = {{1, 1}, {2, 2}, {3, 0}, {4, 1}, {5, 2}, {9, 0}};
    float size = sp.particles[0]->size;
    for (const auto& s : steps) {
        sp.update(s.frame, g_matIdentity);
        size = size + s.dt * 0.015f;
        EXPECT_FLOAT_EQ(sp.particles[0]->size, size) << "frame " << s.frame;
    }
}

TEST_F(ParticleClasses, AirBubblesRespawnAboveTheWaterAndDrawOnlyBelowIt) {
    AirBubbleParticles ab(10, "airbubble", "parent");
    ab.init();
    EXPECT_EQ(ab.noiseTexture->width, 32);
    for (PlainParticle& r : ab.records) r.life = 0.5f;  // alive
    // The respawn test is strictly "above y = 0", so a record exactly on the plane is kept.
    ab.records[0].position[1] = 0.0f;  // exactly on the plane: left alone
    ab.records[1].position[1] = 0.5f;  // above: respawned
    for (int i = 2; i < 10; ++i) ab.records[i].life = 0.0f;  // dead: respawned
    ab.position = Vector3(0, -100, 0);
    ab.lastFrame = 0.0f;
    Draws d(2024, 60);
    ab.update(0.0f, g_matIdentity);  // dt = 0
    EXPECT_EQ(ab.records[0].position[1], 0.0f);
    EXPECT_EQ(ab.records[0].life, 0.5f);
    for (int i = 1; i < 10; ++i) {
        const PlainParticle& r = ab.records[i];
        // Five draws per respawn; the new height is the emitter's -100 plus the vertical direction
        // times a reach of up to 9.9.
        const float r1 = d.mod(100), r2 = d.mod(100), r3 = d.mod(100);
        const float reach = d.mod(100) * 0.1f;
        const float speed = d.mod(1000) * 0.001f;
        EXPECT_FLOAT_EQ(r.direction[0], r3 * 0.002f);
        EXPECT_FLOAT_EQ(r.direction[1], r2 * 0.01f);
        EXPECT_FLOAT_EQ(r.direction[2], r1 * 0.002f);
        EXPECT_FLOAT_EQ(r.position[1], -100.0f + r2 * 0.01f * reach);
        EXPECT_FLOAT_EQ(r.speed, speed);
        EXPECT_FLOAT_EQ(r.life, 0.8f);
        EXPECT_EQ(r.size, 8.0f);
    }
    EXPECT_EQ(crt::rand(), d.following());

    // Batch one: even indices below y = 0 (2, 4, 6, 8); batch two: every
    // fifth below y = 0 (5). Record 0 sits on the plane and is never drawn.
    parttest::setUpEyeSpace(kIdentityGl);
    // The draw returns 1, leaves depth testing on and blends additively (destination factor
    // GL_ONE).
    const auto prims = parttest::capture([&] { EXPECT_EQ(ab.draw(), 1); });
    EXPECT_EQ(quadCount(prims), 5u);
    EXPECT_TRUE(glFlag(GL_DEPTH_TEST));
    EXPECT_EQ(glInt(GL_BLEND_DST), GL_ONE);
    EXPECT_EQ(static_cast<GLuint>(glInt(GL_TEXTURE_BINDING_2D)), ab.texture);
}

TEST_F(ParticleClasses, TexturesTakeTheColourPictureAndTheMasksRedAsAlpha) {
    // Colour and mask differ in every channel, so a swapped pair, a mask
    // ignored or another mask channel taken all show.
    testdata::DataFolder data;
    // The search path lets the texture manager find the files written under textures; the systems
    // below are built only after the files exist, because their texture ids are read without
    // init().
    g_textureManager.addSearchPath("textures");
    const testjpeg::Rgb colour{40, 120, 200};
    const testjpeg::Picture mask = testjpeg::colourPicture(16, 16, [](int x, int) {
        return x < 8 ? testjpeg::Rgb{0, 200, 160} : testjpeg::Rgb{250, 30, 90};
    });
    for (const char* name : {"airbubbles.jpg", "smoke.jpg"}) {
        data.putJpeg(std::string("textures/") + name, testjpeg::solidPicture(16, 16, colour));
    }
    for (const char* name : {"airbubblesopacity.jpg", "smokeopacity.jpg"}) {
        data.putJpeg(std::string("textures/") + name, mask);
    }
    struct Case {
        const char* what;
        std::function<GLuint()> make;
    };
    AirBubbleParticles bubbles(4, "airbubble", "parent");
    EngineSmokeParticles engine(4, "enginesmoke", "parent");
    PipeParticles pipe(4, "pipe", "parent");
    const Case cases[] = {
        {"air bubbles", [&] { return bubbles.texture; }},
        {"engine smoke", [&] { return engine.texture; }},
        {"pipe smoke", [&] { return pipe.texture; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GLuint id = c.make();
        ASSERT_NE(id, kFailed);
        glBindTexture(GL_TEXTURE_2D, id);
        std::vector<uint8_t> px(16 * 16 * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        for (int x : {2, 13}) {
            // Texel at row 8, column x, in RGBA order: column 2 lies in the mask's left half,
            // column 13 in its right half.
            const uint8_t* p = &px[4 * (8 * 16 + x)];
            EXPECT_TRUE(testdata::near(p[0], colour.r) && testdata::near(p[1], colour.g) &&
                        testdata::near(p[2], colour.b))
                << "x " << x << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
            // Alpha comes from the mask's red channel: 0 on the left, 250 on the right.
            EXPECT_TRUE(testdata::near(p[3], x < 8 ? 0 : 250)) << "x " << x << ": alpha " << int(p[3]);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(ParticleClasses, EveryDrawLeavesBlendingOffDepthWritesAndLightingOn) {
    struct Case {
        const char* name;
        GLenum dst;
        bool cullAfter;
    } cases[] = {
        {"enginesmoke", GL_ONE_MINUS_SRC_ALPHA, false}, {"airbubble", GL_ONE, false},
        {"factorysmoke", GL_ONE_MINUS_SRC_ALPHA, false}, {"cloud1", GL_ONE_MINUS_SRC_ALPHA, false},
        {"cloud2", GL_ONE_MINUS_SRC_ALPHA, true},        {"pipe", GL_ONE_MINUS_SRC_ALPHA, false},
        {"smoke", GL_ONE, false},
    };
    for (const Case& c : cases) {
        ParticleRoot* node = createParticleSystem(c.name, "parent");
        node->init();
        node->update(1.0f, g_matIdentity);
        parttest::setUpEyeSpace(kIdentityGl);
        // The state is set to the opposite of what each draw must leave behind, so every
        // expectation below shows a change made by draw().
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        EXPECT_EQ(node->draw(), 1) << c.name;
        EXPECT_TRUE(glFlag(GL_LIGHTING)) << c.name;
        EXPECT_FALSE(glFlag(GL_BLEND)) << c.name;
        // Only the cloud bank leaves face culling enabled.
        EXPECT_EQ(glFlag(GL_CULL_FACE), c.cullAfter) << c.name;
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(mask, GL_TRUE) << c.name;
        // The blend function stays set after the draw, with source GL_SRC_ALPHA and the
        // destination factor listed per class.
        EXPECT_EQ(glInt(GL_BLEND_SRC), GL_SRC_ALPHA) << c.name;
        EXPECT_EQ(static_cast<GLenum>(glInt(GL_BLEND_DST)), c.dst) << c.name;
        // Clouds bind their own noise texture, the bank binds the shared particle texture, and the
        // pipe binds its image texture with texture generation off.
        if (auto* cloud = dynamic_cast<CloudParticles*>(node)) {
            EXPECT_EQ(static_cast<GLuint>(glInt(GL_TEXTURE_BINDING_2D)), cloud->noiseTexture->texture);
        } else if (dynamic_cast<CloudBankParticles*>(node)) {
            EXPECT_EQ(static_cast<GLuint>(glInt(GL_TEXTURE_BINDING_2D)), g_particleTexture->texture);
        } else if (auto* pipe = dynamic_cast<PipeParticles*>(node)) {
            EXPECT_EQ(static_cast<GLuint>(glInt(GL_TEXTURE_BINDING_2D)), pipe->texture);
            EXPECT_FALSE(glFlag(GL_TEXTURE_GEN_S));
        }
        delete node;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
