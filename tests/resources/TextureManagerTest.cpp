// The texture manager against generated JPEG files in a temporary data folder
// and the headless OpenGL context: keys, reference counts, the three loaders,
// their boxes and the texture log.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/DemoGlobals.h"
#include "platform/ijl/ijl.h"
#include "platform/ijl/testcontrol.h"
#include "platform/win32/testcontrol.h"
#include "resources/IjlImage.h"
#include "resources/TextureManager.h"
#include "tests/resources/DataFolder.h"
#include "tests/support/GlTest.h"

using testdata::DataFolder;
using testdata::near;
using testjpeg::Rgb;

namespace {

// The id every loader hands back on failure: -1 cast to GLuint, which sets every bit. The tests
// compare results against it rather than against 0.
constexpr GLuint kFailed = static_cast<GLuint>(-1);
// Red and blue differ strongly in their red and blue channels, so a texel that passes near3 for
// one fails it for the other, even after lossy JPEG coding.
const Rgb kRed{230, 20, 20}, kBlue{20, 20, 230}, kGrey{128, 128, 128};

// Top 8 rows red, the rest blue.
testjpeg::Picture topRed(int width, int height) {
    // With a height of 16, rows 0 to 7 are red and rows 8 to 15 are blue. The edge falls on the
    // 8-pixel boundary of JPEG blocks.
    return testjpeg::colourPicture(width, height, [](int, int y) { return y < 8 ? kRed : kBlue; });
}

// Binds the texture and reads one level back as tightly packed rows. The buffer holds w*h*4 bytes,
// which is room for RGBA and more than GL_RGB needs. A level the texture lacks reports w = h = 0
// and gives an empty vector.
std::vector<uint8_t> texImage(GLuint id, GLenum format, int level = 0) {
    glBindTexture(GL_TEXTURE_2D, id);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    // Pack alignment 1 keeps rows unpadded. Under the default of 4, a 1-texel-wide GL_RGB row
    // would take 4 bytes instead of 3, and the texel indexing in the tests would drift.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, format, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// Binds the texture and reads one integer parameter from it. The binding stays in place
// afterwards.
GLint texParameter(GLuint id, GLenum pname) {
    glBindTexture(GL_TEXTURE_2D, id);
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, pname, &v);
    return v;
}

// Counts the mip levels present by asking each level's width until one reports 0. For a 16x16
// mipmapped texture, levels 0 to 4 have widths 16, 8, 4, 2 and 1, and level 5 gives 0, so the
// result is 5. A texture without mipmaps gives 1.
int levels(GLuint id) {
    glBindTexture(GL_TEXTURE_2D, id);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    int n = 0;
    // maxSize >> n stays nonzero while n is at most log2 of the maximum. A maximum of 16384
    // therefore allows n from 0 to 14, so the loop queries at most 15 levels.
    for (; maxSize >> n; ++n) {  // no level past the GL's last may be asked for
        GLint w = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, n, GL_TEXTURE_WIDTH, &w);
        if (w == 0) return n;
    }
    return n;
}

// The texture gluBuild2DMipmaps builds from the file's decoded picture; 0
// when the picture does not decode or GLU fails.
GLuint gluMipmapsOf(const std::vector<uint8_t>& file) {
    // Decodes the same bytes the manager loads. Any mismatch between the two textures then comes
    // from building the levels, not from decoding.
    IjlImage image;
    if (!image.loadFromMemory(reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size()), 0)) return 0;
    GLuint glu = 0;
    glGenTextures(1, &glu);
    glBindTexture(GL_TEXTURE_2D, glu);
    // The decoded RGB rows are tightly packed, and their width need not be a multiple of 4.
    // Without alignment 1, GLU would read them with padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // gluBuild2DMipmaps returns 0 on success. On failure the name is deleted, so a failed build
    // leaves no texture behind.
    if (gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE, image.pixels) != 0) {
        glDeleteTextures(1, &glu);
        return 0;
    }
    return glu;
}

// Compares only the first three bytes, so alpha is ignored in both RGB and RGBA readbacks.
bool near3(const uint8_t* px, Rgb c) { return near(px[0], c.r) && near(px[1], c.g) && near(px[2], c.b); }

// Linear search of the manager's records by key. Returns nullptr when no record carries that key.
const TextureRecord* recordOf(const TextureManager& m, const std::string& key) {
    for (const TextureRecord* r : m.records) {
        if (r->name == key) return r;
    }
    return nullptr;
}

// Reads the whole file into a string. When the file cannot be opened, the result is empty.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a fresh data folder and manager. Its message boxes are recorded and checked
// through boxes().
class TextureManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ZZ_REQUIRE_GL();
        win32test::recordMessageBoxes(true);
        // Clears boxes recorded before this test, so each test's boxes() sees only its own.
        win32test::takeMessageBoxes();
        // Names given to load are looked up under the data folder's textures folder.
        manager.addSearchPath("textures");
    }
    void TearDown() override {
        win32test::recordMessageBoxes(false);
        // glGetError returns one error flag per call. Draining them all keeps an error left over
        // from this test out of the next test's GL_NO_ERROR checks.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    // The boxes shown since the last call, as "caption: text".
    static std::vector<std::string> boxes() {
        std::vector<std::string> out;
        for (const auto& b : win32test::takeMessageBoxes()) {
            // Every box the manager shows must have no owner window and plain MB_OK buttons.
            EXPECT_FALSE(b.hadOwner);
            EXPECT_EQ(b.type, MB_OK);
            out.push_back(b.caption + ": " + b.text);
        }
        return out;
    }
    using Boxes = std::vector<std::string>;

    // data is declared before manager, so it is built first and is destroyed after the manager.
    DataFolder data;
    TextureManager manager;
};

}  // namespace

TEST_F(TextureManagerTest, PlainLoadTopRowAtZeroWithAndWithoutMipmaps) {
    data.putJpeg("textures/pic.jpg", topRed(16, 16));
    // Both files hold the same picture. Only the second is loaded with mipmaps.
    data.putJpeg("textures/mip.jpg", topRed(16, 16), testjpeg::Options{true, 100, true});

    GLuint plain = manager.load("pic.jpg", false, GL_RGB);
    ASSERT_NE(plain, kFailed);
    std::vector<uint8_t> px = texImage(plain, GL_RGB);
    EXPECT_TRUE(near3(&px[0], kRed)) << "first texel row holds the picture's top row";
    // 3 * (16 * 15) is the byte offset of the first texel in row 15: 16 RGB texels of 3 bytes per
    // row, skipping 15 rows.
    EXPECT_TRUE(near3(&px[3 * (16 * 15)], kBlue)) << "last texel row holds its bottom row";
    EXPECT_EQ(texParameter(plain, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(texParameter(plain, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(texParameter(plain, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(texParameter(plain, GL_TEXTURE_WRAP_T), GL_REPEAT);
    // One level means no mipmaps were built for a plain load.
    EXPECT_EQ(levels(plain), 1);

    GLuint mip = manager.load("mip.jpg", true, GL_RGB);
    ASSERT_NE(mip, kFailed);
    px = texImage(mip, GL_RGB);
    EXPECT_TRUE(near3(&px[0], kRed));
    EXPECT_EQ(texParameter(mip, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
    EXPECT_EQ(texParameter(mip, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(texParameter(mip, GL_TEXTURE_WRAP_S), GL_REPEAT);
    // A side of 16 gives log2(16) + 1 = 5 levels.
    EXPECT_EQ(levels(mip), 5);  // 16, 8, 4, 2, 1

    GLint env = 0;
    // The texture environment mode is context state, not per-texture state. Reading it after both
    // loads shows the mode the manager leaves set.
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(env, GL_MODULATE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(boxes(), Boxes{});
}

// Every level of a mipmapped plain texture holds exactly the texels that
// gluBuild2DMipmaps gives for the same decoded picture: square and oblong
// power-of-two sides (down to rows and columns of one texel), a single texel,
// and sides GLU must scale first.
TEST_F(TextureManagerTest, MipmapsHoldTheTexelsGlusBuilderGives) {
    // Includes power-of-two squares, oblongs, 1-texel rows and columns, a single texel, and sides
    // such as 48x40 and 100x64 that are not powers of two.
    const std::pair<int, int> sizes[] = {{256, 256}, {64, 16}, {16, 64}, {1, 32}, {32, 1},
                                         {2, 2},     {1, 1},   {48, 40}, {100, 64}};
    for (auto [width, height] : sizes) {
        const std::string label = std::to_string(width) + "x" + std::to_string(height);
        const std::string name = "mip" + label + ".jpg";
        // Busy content, so that every rounding shows.
        testjpeg::Picture picture = testjpeg::colourPicture(width, height, [](int x, int y) {
            // The xor and multiply terms vary from texel to texel, so averaging for the smaller
            // levels rarely lands on flat areas.
            return Rgb{static_cast<uint8_t>((x * 37 + y * 11) ^ (x * y)), static_cast<uint8_t>((x * 5 + y * 91) & 255),
                       static_cast<uint8_t>((x ^ (y * 3)) * 7)};
        });
        // The file is encoded once, and the same bytes go to both the manager and GLU.
        const std::vector<uint8_t> file = testjpeg::encode(picture, testjpeg::Options{false, 97, true});
        data.put("textures/" + name, file);

        GLuint ours = manager.load(name, true, GL_RGB);
        ASSERT_NE(ours, kFailed) << label;

        const GLuint glu = gluMipmapsOf(file);
        ASSERT_NE(glu, 0u) << "GLU's builder";

        // The level counts must agree before the levels are compared one by one.
        ASSERT_EQ(levels(ours), levels(glu)) << label;
        for (int level = 0; level < levels(glu); ++level) {
            glBindTexture(GL_TEXTURE_2D, ours);
            GLint format = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT, &format);
            EXPECT_EQ(format, GL_RGB) << label << " level " << level;
            // Both textures are read back as RGBA. An RGB internal format reads back with alpha
            // 255 in each, so all four bytes can be compared.
            std::vector<uint8_t> a = texImage(ours, GL_RGBA, level);
            std::vector<uint8_t> b = texImage(glu, GL_RGBA, level);
            size_t differ = 0;
            for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
            EXPECT_EQ(differ, 0u) << label << " level " << level << ": bytes that differ from GLU's";
        }
        // Each size's textures are freed before the next size, so nothing builds up across the
        // loop.
        glDeleteTextures(1, &glu);
        manager.release(ours);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(boxes(), Boxes{});
}

// Sides past 8192: a mipmapped load scales any picture through GLU's builder;
// a plain or opacity-masked load takes the picture at its own size wherever
// the GL's maximum allows, and past it gives -1 without a GL error, the plain
// load without decoding the picture.
TEST_F(TextureManagerTest, WidePicturesLoadAsTheGlTakesThem) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // 9000 fits only when the GL's maximum reaches it. maxSize + 8 never fits. Whether a width
    // fits is decided per width below.
    for (const int width : {9000, maxSize + 8}) {
        const std::string label = std::to_string(width) + " x 8";
        SCOPED_TRACE(label);
        const bool fits = width <= maxSize;
        // Red left of a block edge near the middle, blue right of it.
        const int split = width / 16 * 8;
        const std::vector<uint8_t> file = testjpeg::encode(
            testjpeg::colourPicture(width, 8, [split](int x, int) { return x < split ? kRed : kBlue; }));
        const std::string mipName = "mip" + std::to_string(width) + ".jpg";
        const std::string plainName = "plain" + std::to_string(width) + ".jpg";
        data.put("textures/" + mipName, file);
        data.put("textures/" + plainName, file);

        // The mipmapped load is expected to succeed at either width, since GLU's builder scales
        // the picture.
        const GLuint mip = manager.load(mipName, true, GL_RGB);
        ASSERT_NE(mip, kFailed);
        const GLuint glu = gluMipmapsOf(file);
        ASSERT_NE(glu, 0u) << "GLU's builder";
        EXPECT_EQ(levels(mip), levels(glu));
        const std::vector<uint8_t> ours = texImage(mip, GL_RGBA);
        EXPECT_TRUE(ours == texImage(glu, GL_RGBA)) << "level 0 as GLU's builder scales it";
        ASSERT_GE(ours.size(), 8u);
        EXPECT_TRUE(near3(&ours[0], kRed));
        // With 8 rows, ours.size() / 8 is one RGBA row in bytes. Subtracting 4 gives the last
        // texel of the top row.
        EXPECT_TRUE(near3(&ours[ours.size() / 8 - 4], kBlue)) << "the top row's last texel";
        glDeleteTextures(1, &glu);

        // Counts the decoder calls made during the plain load alone. Recording stops before the
        // masked load.
        ijltest::recordReads(true);
        const GLuint plain = manager.load(plainName, false, GL_RGB);
        const std::vector<int> reads = ijltest::takeReads();
        ijltest::recordReads(false);
        // Past the GL's largest texture the header alone refuses the picture.
        EXPECT_EQ(std::count(reads.begin(), reads.end(), ijl::kReadImageFromMemory), fits ? 1 : 0)
            << "whole-image reads of the plain load";
        // The same file serves as both the colour map and the opacity map.
        const GLuint masked = manager.loadWithOpacity(plainName, plainName, false, GL_RGBA);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        if (!fits) {
            EXPECT_EQ(plain, kFailed);
            EXPECT_EQ(masked, kFailed);
            EXPECT_EQ(boxes(), Boxes{"KVError: Error reading either " + plainName + " or " + plainName});
            // Past the maximum there are no textures to measure, so the size checks are skipped.
            continue;
        }
        for (const GLuint id : {plain, masked}) {
            ASSERT_NE(id, kFailed);
            EXPECT_EQ(levels(id), 1);
            glBindTexture(GL_TEXTURE_2D, id);
            GLint w = 0, h = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
            EXPECT_EQ(w, width);
            EXPECT_EQ(h, 8);
            const std::vector<uint8_t> px = texImage(id, GL_RGBA);
            // 4 * (split - 1) and 4 * split are the RGBA byte offsets of the texels on either side
            // of the edge in the top row.
            EXPECT_TRUE(near3(&px[4 * (split - 1)], kRed));
            EXPECT_TRUE(near3(&px[4 * split], kBlue));
        }
        EXPECT_EQ(boxes(), Boxes{});
    }
}

TEST_F(TextureManagerTest, KeysAndReferenceCounts) {
    data.putJpeg("textures/b.jpg", testjpeg::solidPicture(8, 8, kRed));
    data.putJpeg("textures/B.jpg", testjpeg::solidPicture(8, 8, kBlue));

    // Both names keep only the part from the last slash on, so both give the key "/b.jpg".
    GLuint first = manager.load("a/b.jpg", false, GL_RGB);
    GLuint second = manager.load("c/b.jpg", true, GL_RGB);  // the directory part is dropped
    ASSERT_NE(first, kFailed);
    EXPECT_EQ(second, first);
    ASSERT_NE(recordOf(manager, "/b.jpg"), nullptr);
    EXPECT_EQ(recordOf(manager, "/b.jpg")->refCount, 2);
    // The second load asked for mipmaps, but it got the cached texture, which has the one level of
    // the first load.
    EXPECT_EQ(levels(first), 1) << "a cached texture keeps its first load's parameters";

    // This name has no slash, so its key is "B.jpg", which differs from "/b.jpg".
    GLuint upper = manager.load("B.jpg", false, GL_RGB);
    ASSERT_NE(upper, kFailed);
    EXPECT_NE(upper, first) << "keys are case-sensitive";
    EXPECT_EQ(manager.records.size(), 2u);

    manager.release(first);
    EXPECT_TRUE(glIsTexture(first)) << "one reference is left";
    manager.release(first);
    EXPECT_FALSE(glIsTexture(first)) << "the last reference deletes the texture";
    manager.release(first);  // a stray release changes nothing
    EXPECT_EQ(recordOf(manager, "/b.jpg")->refCount, 0);
    EXPECT_EQ(manager.records.size(), 2u) << "records stay listed";
    // Releasing the failure value must change nothing and raise nothing.
    manager.release(kFailed);  // what a failed load handed out
}

TEST_F(TextureManagerTest, LoadAfterReleaseToZeroGetsALiveTexture) {
    data.putJpeg("textures/one.jpg", testjpeg::solidPicture(8, 8, kRed));
    data.putJpeg("textures/two.jpg", testjpeg::solidPicture(8, 8, kBlue));

    GLuint one = manager.load("one.jpg", false, GL_RGB);
    ASSERT_NE(one, kFailed);
    manager.release(one);
    ASSERT_FALSE(glIsTexture(one));

    // OpenGL may hand the freed name to the next texture.
    GLuint two = manager.load("two.jpg", false, GL_RGB);
    ASSERT_NE(two, kFailed);

    // "one.jpg" has no slash, so it is also its own key, as recordOf below shows. The record
    // released to zero is reused rather than duplicated.
    GLuint again = manager.load("one.jpg", false, GL_RGB);
    ASSERT_NE(again, kFailed);
    EXPECT_NE(again, two);
    ASSERT_TRUE(glIsTexture(again));
    EXPECT_TRUE(near3(&texImage(again, GL_RGB)[0], kRed)) << "the reload holds one.jpg's pixels";
    EXPECT_EQ(recordOf(manager, "one.jpg")->refCount, 1);
    EXPECT_EQ(manager.records.size(), 2u) << "the released record takes the new texture";

    // Releasing two.jpg touches only its own record, whatever name it has.
    manager.release(two);
    EXPECT_FALSE(glIsTexture(two));
    EXPECT_TRUE(glIsTexture(again));
    EXPECT_EQ(recordOf(manager, "one.jpg")->refCount, 1);
}

TEST_F(TextureManagerTest, SearchFolders) {
    // The fixture already added "textures". The expected list holds it once, so an exact duplicate
    // is not added, while "Textures", which differs in case, is added.
    manager.addSearchPath("textures");
    manager.addSearchPath("Textures");
    manager.addSearchPath("tex1");
    EXPECT_EQ(manager.searchPaths, (std::vector<std::string>{"textures", "Textures", "tex1"}));

    data.putJpeg("tex1/logo.jpg", testjpeg::solidPicture(8, 8, kBlue));
    GLuint logo = manager.load("logo.jpg", false, GL_RGB);
    ASSERT_NE(logo, kFailed) << "found in the last folder";
    EXPECT_TRUE(near3(&texImage(logo, GL_RGB)[0], kBlue));

    // Names as scene files write them: another case, backslashes.
    data.putJpeg("textures/Sub/Colour.jpg", testjpeg::solidPicture(8, 8, kRed));
    data.putJpeg("textures/Sub/mask.jpg", testjpeg::solidPicture(8, 8, kGrey));
    // Directory and file names are matched regardless of case, and backslashes act as separators.
    EXPECT_NE(manager.loadWithOpacity("sub\\COLOUR.JPG", "Sub/Mask.jpg", false, GL_RGBA), kFailed);
    EXPECT_EQ(boxes(), Boxes{});
}

// A plain load reports its key, such as "/none.jpg" or "/". The normal-map and opacity loads
// report the name exactly as given.
TEST_F(TextureManagerTest, NotFoundBoxes) {
    data.putJpeg("textures/there.jpg", testjpeg::solidPicture(8, 8, kRed));
    data.putJpeg("outside.jpg", testjpeg::solidPicture(8, 8, kRed));
    struct Case {
        const char* what;
        std::function<GLuint()> load;
        Boxes want;
    } cases[] = {
        {"plain, by key", [&] { return manager.load("maps/none.jpg", false, GL_RGB); }, {"KVError: /none.jpg not found!"}},
        {"normal map", [&] { return manager.loadNormalMap("none.jpg", 1.0f); }, {"KVError: none.jpg not found!"}},
        {"colour map", [&] { return manager.loadWithOpacity("none.jpg", "there.jpg", false, GL_RGBA); },
         {"KVError: none.jpg not found!"}},
        {"opacity map", [&] { return manager.loadWithOpacity("there.jpg", "gone.jpg", false, GL_RGBA); },
         {"KVError: gone.jpg not found!"}},
        {"both: only the colour map", [&] { return manager.loadWithOpacity("a.jpg", "b.jpg", false, GL_RGBA); },
         {"KVError: a.jpg not found!"}},
        {"a folder, not a file", [&] { return manager.load("sub/", false, GL_RGB); }, {"KVError: / not found!"}},
        {"outside the data folder", [&] { return manager.loadWithOpacity("../outside.jpg", "there.jpg", false, 0); },
         {"KVError: ../outside.jpg not found!"}},
        {"longer than a path may be",
         [&] { return manager.load(std::string(300, 'x') + ".jpg", false, GL_RGB); },
         {"KVError: " + std::string(300, 'x') + ".jpg not found!"}},
    };
    for (const Case& c : cases) {
        // Each case must fail and show exactly its own boxes. boxes() also clears them before the
        // next case.
        EXPECT_EQ(c.load(), kFailed) << c.what;
        EXPECT_EQ(boxes(), c.want) << c.what;
    }
    // Failed loads leave no records behind.
    EXPECT_TRUE(manager.records.empty());
}

TEST_F(TextureManagerTest, OpacityLoad) {
    data.putJpeg("textures/colour.jpg", topRed(16, 16));
    // Mask: red 0 in the left half, 250 in the right; green and blue ignored.
    data.putJpeg("textures/mask.jpg", testjpeg::colourPicture(16, 16, [](int x, int) {
                     // Only the mask's red channel becomes alpha. The left half's high green and
                     // blue must not show up in the alpha.
                     return x < 8 ? Rgb{0, 200, 200} : Rgb{250, 0, 0};
                 }));
    GLuint id = manager.loadWithOpacity("colour.jpg", "mask.jpg", true, GL_RGBA);
    ASSERT_NE(id, kFailed);
    EXPECT_EQ(boxes(), Boxes{});
    std::vector<uint8_t> px = texImage(id, GL_RGBA);
    auto at = [&](int x, int y) { return &px[4 * (y * 16 + x)]; };
    EXPECT_TRUE(near3(at(0, 0), kRed)) << "top row first";
    EXPECT_TRUE(near3(at(15, 15), kBlue));
    // x = 3 lies in the mask's left half, where red is 0. x = 12 lies in the right half, where red
    // is 250.
    EXPECT_TRUE(near(at(3, 0)[3], 0)) << int(at(3, 0)[3]);
    EXPECT_TRUE(near(at(12, 12)[3], 250)) << int(at(12, 12)[3]);
    // The load asked for mipmaps, yet only level 0 exists.
    EXPECT_EQ(levels(id), 1) << "never mipmapped";
    EXPECT_EQ(texParameter(id, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(texParameter(id, GL_TEXTURE_WRAP_T), GL_REPEAT);

    // Keyed by both names joined.
    EXPECT_EQ(manager.loadWithOpacity("colour.jpg", "mask.jpg", false, GL_RGB), id);
    EXPECT_EQ(recordOf(manager, "colour.jpgmask.jpg")->refCount, 2);
}

TEST_F(TextureManagerTest, OpacityLoadFailures) {
    data.putJpeg("textures/c16.jpg", testjpeg::solidPicture(16, 16, kRed));
    data.putJpeg("textures/c8.jpg", testjpeg::solidPicture(16, 8, kRed));
    data.putJpeg("textures/grey.jpg", testjpeg::greyPicture(16, 16, [](int, int) { return 90; }));
    // The file is cut to its first 300 bytes, so the 64x64 picture cannot be fully decoded.
    data.put("textures/bad.jpg", testjpeg::truncated(testjpeg::encode(testjpeg::solidPicture(64, 64, kRed)), 300));
    struct Case {
        const char *colour, *opacity;
        std::string box;
    } cases[] = {
        {"c16.jpg", "c8.jpg", "KVError: Diffuse and opacitymap must have same size!"},
        {"grey.jpg", "c16.jpg", "KVError: Error reading either grey.jpg or c16.jpg"},
        {"c16.jpg", "grey.jpg", "KVError: Error reading either c16.jpg or grey.jpg"},
        {"bad.jpg", "c16.jpg", "KVError: Error reading either bad.jpg or c16.jpg"},
    };
    // Output the loader prints to stdout is captured and thrown away, keeping the test log quiet.
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        // A grey picture is refused both as the colour map and as the opacity map.
        EXPECT_EQ(manager.loadWithOpacity(c.colour, c.opacity, false, GL_RGBA), kFailed) << c.colour << c.opacity;
        EXPECT_EQ(boxes(), Boxes{c.box});
    }
    testing::internal::GetCapturedStdout();
    // Since nothing is recorded, a later call with the same names decodes the files again.
    EXPECT_TRUE(manager.records.empty()) << "nothing is cached, so a later call tries again";
}

TEST_F(TextureManagerTest, UndecodableFilesFailWithoutABox) {
    const std::vector<uint8_t> good = testjpeg::encode(testjpeg::solidPicture(32, 32, kRed));
    data.put("textures/cut.jpg", testjpeg::truncated(good, good.size() / 2));
    data.put("textures/junk.jpg", testjpeg::notJpeg(good));
    // An empty file takes the same no-box failure path as a cut file and a file that is not a
    // JPEG.
    data.put("textures/empty.jpg", {});
    data.putJpeg("textures/grey.jpg", testjpeg::greyPicture(8, 8, [](int, int) { return 60; }));
    testing::internal::CaptureStdout();
    for (const char* name : {"cut.jpg", "junk.jpg", "empty.jpg"}) {
        EXPECT_EQ(manager.load(name, true, GL_RGB), kFailed) << name;
        EXPECT_EQ(manager.loadNormalMap(name, 1.0f), kFailed) << name;
    }
    // The normal-map loader refuses a grey picture that the plain loader accepts below.
    EXPECT_EQ(manager.loadNormalMap("grey.jpg", 1.0f), kFailed);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(boxes(), Boxes{});
    EXPECT_TRUE(manager.records.empty());

    // The plain path takes grey pictures (as R = G = B).
    GLuint grey = manager.load("grey.jpg", false, GL_RGB);
    ASSERT_NE(grey, kFailed);
    std::vector<uint8_t> texels = texImage(grey, GL_RGB);
    const uint8_t* px = texels.data();
    // The plain path expands a single grey channel to three equal bytes.
    EXPECT_TRUE(near(px[0], 60) && px[0] == px[1] && px[1] == px[2]);
}

TEST_F(TextureManagerTest, NormalMaps) {
    data.putJpeg("textures/flat.jpg", testjpeg::solidPicture(256, 128, kGrey));
    GLuint id = manager.loadNormalMap("maps/flat.jpg", 2.0f);
    ASSERT_NE(id, kFailed);
    // The larger side is 256, so log2(256) + 1 = 9 levels.
    EXPECT_EQ(levels(id), 9);  // 256x128 down to 1x1
    // The data is read as BGRA, so bytes 0 to 2 are blue, green and red. (0, 0, 1) maps to red
    // 128, green 128, blue 255, with alpha 255.
    std::vector<uint8_t> px = texImage(id, GL_BGRA);
    // A flat height stores the normal (0, 0, 1): bytes (255, 128, 128, 255).
    for (size_t i : {size_t(0), size_t(4 * 1000), px.size() - 4}) {
        EXPECT_EQ(px[i], 255);
        EXPECT_EQ(px[i + 1], 128);
        EXPECT_EQ(px[i + 2], 128);
        EXPECT_EQ(px[i + 3], 255);
    }
    EXPECT_EQ(recordOf(manager, "/flat.jpg")->scale, 2.0f);

    // "other/flat.jpg" also gives the key "/flat.jpg". With an equal scale, the cached texture is
    // returned.
    EXPECT_EQ(manager.loadNormalMap("other/flat.jpg", 2.0f), id) << "same key, same scale";
    GLuint other = manager.loadNormalMap("other/flat.jpg", 1.0f);
    EXPECT_NE(other, id) << "another scale is another texture";
    // The plain load finds the scale-2 record. Its count reaches 3: the first normal-map load, the
    // repeat with scale 2, and this one.
    EXPECT_EQ(manager.load("x/flat.jpg", false, GL_RGB), id) << "a plain load hits any scale";
    EXPECT_EQ(recordOf(manager, "/flat.jpg")->refCount, 3);
    // "flat.jpg" has its own key, so a new record and a new texture are made.
    EXPECT_NE(manager.loadNormalMap("flat.jpg", 2.0f), id) << "without a slash the name is its own key";
}

TEST_F(TextureManagerTest, TextureLog) {
    data.putJpeg("textures/one.jpg", testjpeg::solidPicture(8, 8, kRed));
    data.putJpeg("textures/two.jpg", testjpeg::solidPicture(8, 8, kRed));
    manager.load("dir/one.jpg", false, GL_RGB);
    manager.loadWithOpacity("one.jpg", "two.jpg", false, GL_RGBA);
    manager.load("two.jpg", false, GL_RGB);
    manager.addMarkedName("vagg01.jpg");
    manager.writeLog();
    // The log lists each record's key in load order, as " key \n" after the heading. The marked
    // name does not appear in it.
    EXPECT_EQ(readText("textures.txt"), "Textures used in demo: \n /one.jpg \n one.jpgtwo.jpg \n two.jpg \n");

    writeTextureLog();  // the global manager, which holds nothing here
    EXPECT_EQ(readText("textures.txt"), "Textures used in demo: \n");
    // acceptName returns 1 for any name.
    EXPECT_EQ(manager.acceptName("anything"), 1);
}

TEST_F(TextureManagerTest, DestructorDeletesTexturesOnlyWhileTheContextLives) {
    data.putJpeg("textures/one.jpg", testjpeg::solidPicture(8, 8, kRed));
    HGLRC saved = g_hglrc;
    GLuint kept, deleted;
    {
        // The first manager holds one texture when it is destroyed, and g_hglrc is null at that
        // point.
        TextureManager m;
        m.addSearchPath("textures");
        kept = m.load("one.jpg", false, GL_RGB);
        g_hglrc = nullptr;  // as after the window's teardown deleted the context
    }
    // The texture survives the destructor, so it is deleted by hand to keep it from outliving the
    // test.
    EXPECT_TRUE(glIsTexture(kept)) << "no OpenGL call once the context is gone";
    glDeleteTextures(1, &kept);
    {
        TextureManager m;
        m.addSearchPath("textures");
        deleted = m.load("one.jpg", false, GL_RGB);
        // Two loads and one release leave a count of 1, so the destructor still holds this
        // texture.
        GLuint released = m.load("one.jpg", false, GL_RGB);
        m.release(released);
        // Any non-null value counts as a live context. The GL calls still go to the harness's
        // current context.
        g_hglrc = reinterpret_cast<HGLRC>(&m);  // any context: the harness's is current
    }
    EXPECT_FALSE(glIsTexture(deleted));
    // The global is restored so later tests see the harness's context again.
    g_hglrc = saved;
}
