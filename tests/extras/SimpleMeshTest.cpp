// The kmf reader: layout offsets, sections kept apart, and damaged files that
// load as empty meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "extras/SimpleMesh.h"
#include "tests/extras/ArchiveFixture.h"
#include "tools/writers/KmfWriter.h"

using testkmf::Bytes;

namespace {

// Copies the bytes into a block of exactly their size. The block is freed before the mesh is used,
// so the mesh's arrays must be its own. The copy is skipped for no bytes, since memcpy must not be
// given a null pointer.
std::unique_ptr<SimpleMesh> parse(const Bytes& bytes) {
    // A block of exactly the file's size, as the archive hands out, so that a
    // read past its end shows under the address sanitizer.
    char* block = static_cast<char*>(std::malloc(bytes.size()));
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    std::unique_ptr<SimpleMesh> mesh(parseSimpleMesh(block, static_cast<int>(bytes.size())));
    std::free(block);
    return mesh;
}

// An empty mesh has zero counts and all five arrays null.
void expectEmpty(const SimpleMesh& m) {
    EXPECT_EQ(m.vertexCount, 0);
    EXPECT_EQ(m.faceCount, 0);
    EXPECT_EQ(m.positions, nullptr);
    EXPECT_EQ(m.normals, nullptr);
    EXPECT_EQ(m.texcoords, nullptr);
    EXPECT_EQ(m.positionIndices, nullptr);
    EXPECT_EQ(m.texcoordIndices, nullptr);
}

}  // namespace

TEST(SimpleMesh, ThreeZeroCountsGiveAnEmptyMesh) {
    // The file is twelve zero bytes: three 4-byte counts (vertices, texcoords, faces), all zero.
    auto mesh = parse(Bytes(12, 0));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertexCount, 0);
    EXPECT_EQ(mesh->faceCount, 0);
}

TEST(SimpleMesh, TwoVerticesOneTexcoordOneFaceAtTheirOffsets) {
    testkmf::Mesh m;
    m.positions = {{1, 2, 3}, {4, 5, 6}};
    m.normals = {{-1, -2, -3}, {-4, -5, -6}};
    m.texcoords = {{0.25f, 0.5f, 0.75f}};
    m.faces = {{0, 1, 1, 0, 0, 0}};
    Bytes bytes = testkmf::write(m);
    // The size is 4 (vertex count) + 24 positions + 24 normals + 4 (texcoord count) + 12 texcoord
    // + 4 (face count) + 24 for the face's six ints = 96.
    ASSERT_EQ(bytes.size(), 96u);
    // The second normal's z at offset 48, the face's last texcoord index at 92.
    float nz;
    // The normals run from 28 to 52, so the second normal's z is at 48. Byte 52 is the low byte of
    // the texcoord count, which is 1 on a little-endian machine.
    std::memcpy(&nz, &bytes[48], 4);
    EXPECT_EQ(nz, -6.0f);
    EXPECT_EQ(bytes[52], 1);

    auto mesh = parse(bytes);
    ASSERT_EQ(mesh->vertexCount, 2);
    ASSERT_EQ(mesh->faceCount, 1);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(mesh->positions[i], static_cast<float>(i + 1)) << i;
        EXPECT_EQ(mesh->normals[i], -static_cast<float>(i + 1)) << i;
    }
    EXPECT_EQ(mesh->texcoords[0], 0.25f);
    EXPECT_EQ(mesh->texcoords[2], 0.75f);
    // A face stores three position indices and then three texcoord indices: {0, 1, 1} and {0, 0,
    // 0}.
    EXPECT_EQ(mesh->positionIndices[1], 1);
    EXPECT_EQ(mesh->positionIndices[2], 1);
    EXPECT_EQ(mesh->texcoordIndices[0], 0);
}

TEST(SimpleMesh, TexcoordsLandAtTheirIndexWhenTheirCountDiffersFromTheVertices) {
    testkmf::Mesh m = testkmf::octahedron(2.0f);
    m.texcoords.clear();
    // Nine texcoords against six vertices. Texcoord i must land at 3i, with middle component 10 +
    // i.
    for (int i = 0; i < 9; ++i) m.texcoords.push_back({float(i), float(10 + i), float(20 + i)});
    auto mesh = parse(testkmf::write(m));
    ASSERT_EQ(mesh->vertexCount, 6);
    ASSERT_EQ(mesh->faceCount, 8);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(mesh->texcoords[3 * i + 1], float(10 + i)) << i;
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(mesh->positions[3 * i + c], m.positions[i][c]);
    EXPECT_EQ(mesh->positionIndices[3 * 7 + 2], 5);
}

// Each damage must still give a non-null mesh, left fully empty rather than half filled.
TEST(SimpleMesh, DamagedFilesLoadAsEmptyMeshes) {
    using testkmf::Damage;
    const struct {
        Damage damage;
        const char* name;
    } cases[] = {
        {Damage::NegativeVertexCount, "negative vertex count"},
        {Damage::NegativeTexcoordCount, "negative texcoord count"},
        {Damage::NegativeFaceCount, "negative face count"},
        {Damage::HugeVertexCount, "huge vertex count"},
        {Damage::HugeFaceCount, "huge face count"},
        {Damage::VertexCountPastEnd, "vertex count past the end"},
        {Damage::TruncatedInFaces, "truncated in the faces"},
        {Damage::TruncatedInCounts, "truncated in a count"},
        {Damage::PositionIndexTooLarge, "position index = V"},
        {Damage::PositionIndexNegative, "negative position index"},
    };
    const testkmf::Mesh good = testkmf::octahedron();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = parse(testkmf::damaged(good, c.damage));
        ASSERT_TRUE(mesh);
        expectEmpty(*mesh);
    }
    const Bytes whole = testkmf::write(good);
    // Cut 0 is an empty file, cut 3 ends inside the vertex count, and cut 11 ends inside the face
    // count.
    for (size_t cut : {0u, 3u, 11u}) {
        SCOPED_TRACE(cut);
        auto mesh = parse(Bytes(whole.begin(), whole.begin() + cut));
        expectEmpty(*mesh);
    }
}

// The reader must store texcoord indices as written, without checking them against T, while
// position indices stay valid.
TEST(SimpleMesh, TexcoordIndicesAreKeptAsStored) {
    // Indices past T, negative ones, and a file with no texture coordinates at all.
    struct Case {
        const char* name;
        int texcoords;
        std::array<int32_t, 3> indices;
    };
    const Case cases[] = {
        {"index = T", 3, {0, 1, 3}},
        {"negative and huge", 3, {-1, 2, 2147483647}},
        {"T = 0", 0, {0, 5, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkmf::Mesh m = testkmf::octahedron();
        // Sets the texcoord count, filling any new entries with (0.5, 0.5, 0).
        m.texcoords.resize(static_cast<size_t>(c.texcoords), {0.5f, 0.5f, 0});
        // Overwrites the last three ints of each face, which are its texcoord indices.
        for (auto& face : m.faces) std::copy(c.indices.begin(), c.indices.end(), face.begin() + 3);
        auto mesh = parse(testkmf::write(m));
        ASSERT_EQ(mesh->vertexCount, 6);
        ASSERT_EQ(mesh->faceCount, 8);
        for (int f = 0; f < 8; ++f)
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(mesh->positionIndices[3 * f + k], m.faces[static_cast<size_t>(f)][k]) << f;
                EXPECT_EQ(mesh->texcoordIndices[3 * f + k], c.indices[static_cast<size_t>(k)]) << f;
            }
    }
}

TEST(SimpleMesh, LoadsAMemberOfTheArchiveAndAnEmptyMeshForAMissingOne) {
    // Serves one stored member. loadSimpleMesh resolves the path through the archive, and a
    // missing member gives an empty mesh, not null.
    testfx::ArchiveFolder folder({testfx::storedMember("scenes/sphere.kmf", testkmf::write(testkmf::octahedron()))});
    ASSERT_TRUE(folder.opened);
    std::unique_ptr<SimpleMesh> mesh(loadSimpleMesh("scenes/sphere.kmf"));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertexCount, 6);
    EXPECT_EQ(mesh->faceCount, 8);
    std::unique_ptr<SimpleMesh> missing(loadSimpleMesh("scenes/none.kmf"));
    ASSERT_TRUE(missing);
    expectEmpty(*missing);
}
