// Data archive and memory stream: opening "scenes.dat" by its data file name,
// whole members by name, and a cursor that never leaves its block.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "resources/DataArchive.h"
#include "resources/Stream.h"
#include "tests/resources/RarTestSupport.h"

namespace {

using namespace rarwriter;
using rartest::TempDir;

// Runs the test inside a fresh data folder (the working directory).
class DataArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous = cwd;
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(previous.c_str()), 0); }
    TempDir dir;
    std::string previous;
};

TEST_F(DataArchiveTest, OpenFailsWithoutFileEntries) {
    DataArchive archive;
    EXPECT_EQ(archive.open("scenes.dat"), 0);  // missing
    EXPECT_EQ(archive.archivePath, "scenes.dat");
    ASSERT_TRUE(writeFile("scenes.dat", Bytes(100, 'x')));
    EXPECT_EQ(archive.open("scenes.dat"), 0);  // not an archive
    ASSERT_TRUE(writeFile("scenes.dat", archiveStart()));
    EXPECT_EQ(archive.open("scenes.dat"), 0);  // no file headers
    ASSERT_TRUE(writeFile("scenes.dat", writeArchive({Member{}}).archive));
    EXPECT_EQ(archive.open("scenes.dat"), 1);
    // Names never leave the data folder.
    EXPECT_EQ(archive.open(dir.file("scenes.dat")), 0);
    EXPECT_EQ(archive.init(), 1);
    EXPECT_EQ(archive.refresh(), 1);
    EXPECT_EQ(archive.lookup("anything"), -1);
}

TEST_F(DataArchiveTest, ReadFileReturnsWholeMembersAndRereadsTheArchive) {
    Member scene;
    scene.name = "scenes\\Intro.ksf";
    scene.compressed = true;
    scene.data = textLikeData(70000, 3);
    Member mesh;
    mesh.name = "mesh_a.kmf";
    mesh.data = {1, 2, 3, 4, 5};
    Member empty;
    empty.name = "empty";
    Built built = writeArchive({scene, mesh, empty});
    ASSERT_TRUE(writeFile("Scenes.DAT", built.archive));

    DataArchive archive;
    ASSERT_EQ(archive.open("scenes.dat"), 1);  // found by a case-insensitive match
    EXPECT_EQ(archive.rar.listing.size(), 3u);

    struct Want {
        const char* name;
        size_t index;
    };
    for (Want w : {Want{"SCENES/intro.KSF", 0}, Want{"scenes_intro.ksf", 0}, Want{"MESH\\A.KMF", 1}, Want{"Empty", 2}}) {
        char* buffer = nullptr;
        int size = -1;
        ASSERT_EQ(archive.readFile(w.name, &buffer, &size), 1) << w.name;
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(static_cast<size_t>(size), built.contents[w.index].size()) << w.name;
        EXPECT_TRUE(Bytes(buffer, buffer + size) == built.contents[w.index]) << w.name;
        std::free(buffer);
    }

    // Every read opens the archive anew: a replaced file is read as it is now.
    Member other;
    other.name = "mesh_a.kmf";
    other.data = {9, 9};
    ASSERT_TRUE(writeFile("Scenes.DAT", writeArchive({other}).archive));
    char* buffer = nullptr;
    int size = 0;
    ASSERT_EQ(archive.readFile("mesh_a.kmf", &buffer, &size), 1);
    EXPECT_EQ(size, 2);
    std::free(buffer);

    // Failures leave a null buffer and a size of 0.
    buffer = reinterpret_cast<char*>(&size);
    size = 5;
    EXPECT_EQ(archive.readFile("scenes\\intro.ksf", &buffer, &size), 0);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0);
    ASSERT_EQ(unlink("Scenes.DAT"), 0);
    size = 5;
    EXPECT_EQ(archive.readFile("mesh_a.kmf", &buffer, &size), 0);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0);
}

TEST(MemoryStreamTest, ReadSeekTellStayInsideTheBlock) {
    char block[16];
    for (int i = 0; i < 16; ++i) block[i] = static_cast<char>(i);
    MemoryStream stream(block, 16);
    Stream& s = stream;

    uint32_t words[3] = {};
    EXPECT_EQ(s.read(words, 4, 3, block), 3u);
    EXPECT_EQ(stream.position, block + 12);
    EXPECT_EQ(words[1], 0x07060504u);
    EXPECT_EQ(s.tell(block), 12);

    // Only whole elements that fit are read.
    uint32_t more[2] = {0xAAAAAAAAu, 0xAAAAAAAAu};
    EXPECT_EQ(s.read(more, 4, 2, block), 1u);
    EXPECT_EQ(more[1], 0xAAAAAAAAu);
    EXPECT_EQ(s.read(more, 1, 1, block), 0u);
    EXPECT_EQ(s.tell(block), 16);

    EXPECT_EQ(s.seek(block, 5, 0), 0);
    EXPECT_EQ(s.tell(block), 5);
    EXPECT_EQ(s.seek(block, 2, 1), 0);
    EXPECT_EQ(s.tell(block), 7);
    char c = 0;
    EXPECT_EQ(s.read(&c, 1, 1, block), 1u);
    EXPECT_EQ(c, 7);

    // Seeks past either end stop at it.
    s.seek(block, 1000, 0);
    EXPECT_EQ(s.tell(block), 16);
    s.seek(block, -1000, 1);
    EXPECT_EQ(s.tell(block), 0);

    // A huge element count cannot overflow the bound.
    EXPECT_EQ(s.read(words, 0x40000000u, 0x10u, block), 0u);
    EXPECT_EQ(s.write(block, 7, 3, block), 7u);
    EXPECT_EQ(s.eof(block), 0);

    // With no block attached nothing is read.
    MemoryStream unattached;
    EXPECT_EQ(unattached.read(&c, 1, 1, nullptr), 0u);
}

TEST(DataArchiveHelpers, NameCopyAndZeroedBlocks) {
    EXPECT_EQ(copyNameWithSlashes("a\\b\\c.ksf"), "a/b/c.ksf");
    unsigned char* p = static_cast<unsigned char*>(allocateZeroed(64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
    releaseZeroed(p);
}

}  // namespace
