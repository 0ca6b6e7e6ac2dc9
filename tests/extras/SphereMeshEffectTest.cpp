// The mesh drawer: one triangle per face of the loaded kmf mesh, none for an empty one.
#include <gtest/gtest.h>

#include <vector>

#include "core/GlApi.h"
#include "extras/SimpleMesh.h"
#include "extras/SphereMeshEffect.h"
#include "tests/extras/ArchiveFixture.h"
#include "tests/support/GlTest.h"
#include "tools/writers/KmfWriter.h"

TEST(SphereMeshEffect, DrawsTheMeshTrianglesAndNothingForAnEmptyMesh) {
    ZZ_REQUIRE_GL();
    // The archive holds an octahedron of size 50 under the path the effect loads at construction,
    // as the face count checked right after shows.
    testfx::ArchiveFolder folder({testfx::storedMember("scenes/sphere.kmf", testkmf::write(testkmf::octahedron(50)))});
    ASSERT_TRUE(folder.opened);
    SphereMeshEffect effect;
    ASSERT_EQ(effect.mesh->faceCount, 8);
    // The triangle counter draws the mesh in feedback mode. It uses an identity projection and a
    // modelview scaled by 1/256 so the size-50 octahedron stays inside the clip volume, with
    // culling off so back faces are reported too.
    auto countTriangles = [&] {
        // GL_3D feedback stores three floats per vertex, so 4096 floats is far more than 8
        // triangles need (8 × 11).
        static GLfloat buffer[4096];
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glScalef(1 / 256.0f, 1 / 256.0f, 1 / 256.0f);
        glDisable(GL_CULL_FACE);
        glFeedbackBuffer(4096, GL_3D, buffer);
        glRenderMode(GL_FEEDBACK);
        effect.drawMesh();
        // Leaving feedback mode returns the number of floats written.
        const int n = glRenderMode(GL_RENDER);
        glDisableClientState(GL_VERTEX_ARRAY);
        int triangles = 0;
        // Each entry is a polygon token, a vertex count, then three floats per vertex, so a
        // triangle takes 2 + 9 = 11 floats. The walk stops at the first token that is not a
        // polygon.
        for (int at = 0; at < n;) {
            if (static_cast<int>(buffer[at]) != GL_POLYGON_TOKEN) break;
            const int corners = static_cast<int>(buffer[at + 1]);
            EXPECT_EQ(corners, 3);
            at += 2 + 3 * corners;
            ++triangles;
        }
        return triangles;
    };
    EXPECT_EQ(countTriangles(), 8);
    // A mesh without texture coordinates whose faces still name some: drawn from
    // its positions alone.
    testkmf::Mesh untextured = testkmf::octahedron(50);
    untextured.texcoords.clear();
    // The face texture indices point far past the now empty texcoord list.
    for (auto& face : untextured.faces) face[3] = face[4] = face[5] = 1000000;
    const testkmf::Bytes bytes = testkmf::write(untextured);
    std::vector<char> block(bytes.begin(), bytes.end());
    // The effect's mesh is swapped by hand. The old one is deleted and the freshly parsed one
    // assigned, with the effect keeping the pointer.
    delete effect.mesh;
    effect.mesh = parseSimpleMesh(block.data(), static_cast<int>(block.size()));
    ASSERT_EQ(effect.mesh->faceCount, 8);
    EXPECT_EQ(countTriangles(), 8);
    delete effect.mesh;
    // An empty block still gives a mesh object, which must draw no triangles.
    effect.mesh = parseSimpleMesh(nullptr, 0);
    EXPECT_EQ(countTriangles(), 0);
}
