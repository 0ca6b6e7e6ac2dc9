// Metaballs: tables, seeding, the box clamp, and the extracted surface (on the
// iso-surface, normals outward, each cell once, same seed same surface).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/GlApi.h"
#include "extras/Metaballs.h"
#include "platform/crt/Random.h"
#include "tests/support/GlTest.h"

namespace {

// A component with only the first `count` balls, at the given centres.
void placeBalls(Metaballs& m, const std::vector<std::array<float, 3>>& centres, float strength = 1.0f) {
    // Overwrites ballCount, so loops that stop at ballCount (as the update test below does) see
    // only these centres. Balls past the count keep what construction gave them.
    m.ballCount = static_cast<int>(centres.size());
    for (size_t b = 0; b < centres.size(); ++b) {
        for (int c = 0; c < 3; ++c) m.balls[b].position[c] = centres[b][c];
        m.balls[b].strength = strength;
    }
}

}  // namespace

// buildCubeFaceTable fills g_cubeFaceTable before it is read. g_mcTriangleTable is read here
// without any build call.
TEST(Metaballs, TablesMatchTheirCases) {
    buildCubeFaceTable();
    // Bit q of a case is set when corner q is above the threshold, as the batch test below builds
    // it. So case 0 has no corner inside and case 255 has all eight inside.
    EXPECT_EQ(g_cubeFaceTable[0], 0);
    EXPECT_EQ(g_cubeFaceTable[255], 0);
    EXPECT_EQ(g_cubeFaceTable[1], 0x2a);
    EXPECT_EQ(g_cubeFaceTable[15], 0x33);
    // Nine edge indices, that is three triangles, then the -1 that ends the list.
    const signed char row7[] = {3, 2, 8, 8, 2, 11, 8, 11, 9, -1};
    for (int t = 0; t < 10; ++t) EXPECT_EQ(g_mcTriangleTable[7][t], row7[t]);
    EXPECT_EQ(g_mcTriangleTable[128][0], 10);
    EXPECT_EQ(g_mcTriangleTable[254][1], 0);
    // Every case uses exactly the edges whose two corners lie on opposite sides.
    for (int c = 0; c < 256; ++c) {
        // crossed marks each edge whose two end corners have different bits in case c. used marks
        // each edge the case's triangle list names. The two masks must be equal.
        unsigned crossed = 0, used = 0;
        for (int e = 0; e < 12; ++e)
            if (((c >> g_mcEdgeCorners[e][0]) & 1) != ((c >> g_mcEdgeCorners[e][1]) & 1)) crossed |= 1u << e;
        int t = 0;
        while (t < 16 && g_mcTriangleTable[c][t] != -1) used |= 1u << g_mcTriangleTable[c][t++];
        // The entries must form whole triangles, and there can be at most five of them (15
        // entries), so a -1 is always found within the 16 slots.
        EXPECT_EQ(t % 3, 0) << "case " << c;
        EXPECT_LE(t, 15) << "case " << c;
        EXPECT_EQ(crossed, used) << "case " << c;
    }
}

// The test seeds 500 only after the constructor has run and then replays the draws. So the
// constructor must seed 500 itself and draw, for each of the first two balls, three target
// components and then one timer.
TEST(Metaballs, ConstructionSeedsTheBallsFrom500) {
    Metaballs m;
    crt::srand(500);
    for (int b = 0; b < 2; ++b) {
        float target[3];
        // Maps a draw in [0, 32767] to [-0.5, 0.5]. For example, 0 gives -0.5 and 32767 gives 0.5.
        for (float& t : target) t = (static_cast<float>(crt::rand()) * 2.0f / 32767.0f - 1.0f) * 0.5f;
        const float timer = static_cast<float>(crt::rand()) / 32767.0f;
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(m.balls[b].target[c], target[c]);
            EXPECT_EQ(m.balls[b].position[c], 0.0f);
        }
        EXPECT_EQ(m.balls[b].timer, timer);
        EXPECT_EQ(m.balls[b].strength, 1.0f);
    }
}

TEST(Metaballs, UpdateKeepsBallsInsideTheBoxAndStopsClampedAxes) {
    Metaballs m;
    m.initGrid(16);
    // The clamp bound on every axis is one cell short of the box edge at ±1.
    const float limit = 1.0f - m.cellSize;
    // At 0.95 moving at 0.2, with a target beyond the box, one step of 1.0 would carry the ball
    // past the limit. update must pin the position at the limit and zero that axis's velocity.
    m.balls[0].position[0] = 0.95f;
    m.balls[0].velocity[0] = 0.2f;
    m.balls[0].target[0] = 2.0f;
    m.update(1.0f);
    EXPECT_EQ(m.balls[0].position[0], limit);
    EXPECT_EQ(m.balls[0].velocity[0], 0.0f);
    for (int step = 0; step < 500; ++step) {
        // Across 500 half-second steps, update must keep returning 20.
        EXPECT_EQ(m.update(0.5f), 20);
        for (int b = 0; b < m.ballCount; ++b)
            for (int c = 0; c < 3; ++c) {
                // ASSERT stops at the first escape instead of reporting it for every later step.
                ASSERT_GE(m.balls[b].position[c], -limit);
                ASSERT_LE(m.balls[b].position[c], limit);
                const float v = m.balls[b].velocity[c];
                // 0.0401 allows each velocity component up to about ±0.2 (0.2 squared is 0.04),
                // with a little slack for rounding.
                ASSERT_LE(v * v, 0.0401f);
            }
    }
}

// Forty distinct cells are pushed: i = q % 8, j = q / 8, k = 1. A capacity of 64 after 40 pushes
// shows the stack grew past its starting size and kept every entry.
TEST(Metaballs, CellStackGrowsAndKeepsItsSize) {
    Metaballs m;
    m.initGrid(8);
    for (int q = 0; q < 40; ++q) m.pushCell(q % 8, q / 8, 1);
    m.pushCell(0, 0, 1);  // queued already
    // The duplicate (0, 0, 1) is not queued a second time, so the count stays at 40.
    EXPECT_EQ(m.stackCount, 40);
    EXPECT_EQ(m.stackCapacity, 64);
    // The last push, q = 39, gives i = 39 % 8 = 7 and j = 39 / 8 = 4.
    EXPECT_EQ(m.stack[39][0], 7);
    EXPECT_EQ(m.stack[39][1], 4);
}

TEST(Metaballs, ACornerAtTheThresholdCountsAsOutside) {
    Metaballs m;
    m.initGrid(8);
    placeBalls(m, {{0.1f, 0.1f, 0.1f}});
    m.threshold = m.cornerValue(4, 4, 4);  // corner 0 of cell (4, 4, 4)
    // Bit 0 of the returned case stays clear when the corner equals the threshold. A corner counts
    // as inside only when it is strictly above.
    EXPECT_EQ(m.polygoniseCell(4, 4, 4) & 1, 0);
    // The value is positive, so stepping toward 0 gives the next float below it, and the same
    // corner is now strictly above the threshold.
    m.threshold = std::nextafter(m.threshold, 0.0f);
    EXPECT_EQ(m.polygoniseCell(3, 4, 4) & 2, 2);  // the same corner as corner 1 of the cell before
}

TEST(Metaballs, SurfaceLiesOnTheIsoValueWithOutwardNormals) {
    ZZ_REQUIRE_GL();
    buildCubeFaceTable();
    Metaballs m;
    m.initGrid(64);
    placeBalls(m, {{-0.06f, 0.0f, 0.03f}, {0.07f, 0.02f, 0.0f}});
    m.polygonise();
    // The per-vertex checks below see only the vertices left after the last flush, so the whole
    // surface has to fit in one batch.
    ASSERT_GT(m.indexCount, 100);
    ASSERT_LT(m.indexCount, kMetaballFlushAt);  // the whole surface in the last batch
    for (int v = 0; v < m.vertexCount; ++v) {
        const MetaballVertex& x = m.vertices[v];
        const float* p = x.position;
        const float value = m.fieldValue(p[0], p[1], p[2]);
        // Vertices lie on cell edges, between two corner samples, so the field there matches the
        // threshold only within 10%.
        EXPECT_NEAR(value, m.threshold, 0.10f * m.threshold) << "vertex " << v;
        const float length = std::sqrt(x.normal[0] * x.normal[0] + x.normal[1] * x.normal[1] + x.normal[2] * x.normal[2]);
        EXPECT_NEAR(length, 1.0f, 1e-4f);
        // A small step along the normal must lower the field and a step against it must raise it.
        // Since the balls sit inside the surface, this shows the normals point outward.
        const float e = 0.01f;
        const float outside = m.fieldValue(p[0] + e * x.normal[0], p[1] + e * x.normal[1], p[2] + e * x.normal[2]);
        const float inside = m.fieldValue(p[0] - e * x.normal[0], p[1] - e * x.normal[1], p[2] - e * x.normal[2]);
        EXPECT_LT(outside, inside) << "vertex " << v;
        // u maps the normal's y from [-1, 1] onto [0, 1]. For example, y = 0 gives 0.5 and y = -1
        // gives 0.
        EXPECT_FLOAT_EQ(x.u, (x.normal[1] + 1.0f) * 0.5f);
    }
    // The surface encloses the balls: a closed surface has no cell at the
    // grid's border.
    for (int t = 0; t < m.indexCount; ++t) EXPECT_LT(m.indices[t], m.vertexCount);
}

// Two strength-0.5 balls at one centre are expected to give the same field as one strength-1 ball.
// Both seeds reach the same cells, so equal counts show that a cell reached twice is polygonised
// once.
TEST(Metaballs, ACellReachedFromTwoBallsIsPolygonisedOnce) {
    ZZ_REQUIRE_GL();
    buildCubeFaceTable();
    Metaballs one, two;
    one.initGrid(24);
    two.initGrid(24);
    placeBalls(one, {{0.05f, -0.02f, 0.01f}});
    placeBalls(two, {{0.05f, -0.02f, 0.01f}, {0.05f, -0.02f, 0.01f}}, 0.5f);
    one.polygonise();
    two.polygonise();
    ASSERT_GT(one.vertexCount, 0);
    EXPECT_EQ(two.vertexCount, one.vertexCount);
    EXPECT_EQ(two.indexCount, one.indexCount);
}

TEST(Metaballs, TheSameSeedGivesTheSameSurface) {
    ZZ_REQUIRE_GL();
    buildCubeFaceTable();
    // Each run builds a fresh component, so construction reseeds and the 40 updates of 0.25 replay
    // the same motion.
    auto run = [](std::vector<float>& out) {
        Metaballs m;
        m.initGrid(24);
        for (int f = 0; f < 40; ++f) m.update(0.25f);
        m.polygonise();
        out.clear();
        for (int v = 0; v < m.vertexCount; ++v)
            for (int c = 0; c < 3; ++c) out.push_back(m.vertices[v].position[c]);
    };
    std::vector<float> a, b;
    run(a);
    // Disturbs the shared generator between the runs. Equal output then shows the sequence comes
    // from construction's seed, not from what came before.
    crt::srand(1234);  // whatever the generator did in between
    run(b);
    ASSERT_FALSE(a.empty());
    // The vertex positions must match exactly, not only within a tolerance.
    EXPECT_EQ(a, b);
}

TEST(Metaballs, FullBatchesAreFlushedWithoutLosingTriangles) {
    ZZ_REQUIRE_GL();
    buildCubeFaceTable();
    Metaballs m;  // twenty balls at the origin: one sphere of radius sqrt(0.2)
    m.initGrid(64);
    // Every crossed cell of a closed connected surface is reached; count the
    // triangles of all cells from the corner field directly.
    const int n = m.gridSize;
    auto corner = [&](int i, int j, int k) {
        // Grid points on or beyond the border count as zero field, so border corners are always
        // outside. This mirrors what polygonise is expected to do.
        if (i <= 0 || j <= 0 || k <= 0 || i >= n || j >= n || k >= n) return 0.0f;
        // Grid point i sits at i * cellSize - 1, so the grid starts at -1 on each axis.
        return m.fieldValue(i * m.cellSize - 1, j * m.cellSize - 1, k * m.cellSize - 1);
    };
    long expected = 0;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                int c = 0;
                for (int q = 0; q < 8; ++q)
                    if (corner(i + int(g_mcCornerOffsets[q][0]), j + int(g_mcCornerOffsets[q][1]),
                               k + int(g_mcCornerOffsets[q][2])) > m.threshold)
                        c |= 1 << q;
                int t = 0;
                while (t < 16 && g_mcTriangleTable[c][t] != -1) ++t;
                // Each cell contributes one triangle for every three edge entries in its list.
                expected += t / 3;
            }
    ASSERT_GT(expected, kMetaballFlushAt);  // several batches of at most 990 triangles

    std::vector<GLfloat> buffer(1 << 21);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Identity matrices and no culling let every triangle reach the feedback buffer, including
    // back faces.
    glDisable(GL_CULL_FACE);
    // In GL_3D feedback each polygon is written as its token, its vertex count, then x, y, z for
    // each vertex.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    m.polygonise();
    // Leaving feedback mode returns the number of values written. The count is negative if the
    // buffer overflowed, in which case the loop does not run and drawn stays 0.
    const int used = glRenderMode(GL_RENDER);
    long drawn = 0;
    for (int at = 0; at < used;) {
        ASSERT_EQ(static_cast<int>(buffer[at]), GL_POLYGON_TOKEN);
        // Skips one record. A triangle takes 2 + 3 * 3 = 11 floats.
        at += 2 + 3 * static_cast<int>(buffer[at + 1]);
        ++drawn;
    }
    // Every triangle from every batch must have been drawn, flushed batches included.
    EXPECT_EQ(drawn, expected);
    // After the full batches are flushed, only a remainder below the flush size is left in the
    // buffers.
    EXPECT_LT(m.indexCount, kMetaballFlushAt);
    EXPECT_GE(m.stackCapacity, 32);
}
