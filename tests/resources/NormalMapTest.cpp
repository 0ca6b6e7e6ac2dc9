// Normal maps from height maps, their mip chain, the direction cube map, the
// bump combiners and the reciprocal square root. Expected bytes are worked out
// from the stored form rnd(128 + 127 n) by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/ExtensionLoader.h"
#include "resources/NormalMaps.h"
#include "tests/support/GlTest.h"

namespace {

// One texel as its four stored bytes, in memory order. The ints make gtest print numbers, not
// characters, and equality needs all four to match.
struct Texel {
    int b, g, r, a;
    bool operator==(const Texel& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};

// Prints all four bytes in memory order, so a failed EXPECT_EQ shows which channel differs.
std::ostream& operator<<(std::ostream& os, const Texel& t) {
    return os << "(" << t.b << "," << t.g << "," << t.r << "," << t.a << ")";
}

// Reads texel (x, y) of a tightly packed 4-byte-per-texel map whose rows are width texels long.
// The offset is computed in size_t, not int.
Texel texel(const uint8_t* map, int width, int x, int y) {
    const uint8_t* p = map + (static_cast<size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Packs the texels into a malloc'd buffer in the same b, g, r, a byte order that texel() reads.
// The buffer goes straight into downsampleNormalMap. Every value the tests use is already in
// 0..255, so the narrowing casts keep it unchanged.
uint8_t* mapOf(const std::vector<Texel>& texels) {
    uint8_t* m = static_cast<uint8_t*>(std::malloc(texels.size() * 4));
    for (size_t i = 0; i < texels.size(); ++i) {
        m[4 * i] = static_cast<uint8_t>(texels[i].b);
        m[4 * i + 1] = static_cast<uint8_t>(texels[i].g);
        m[4 * i + 2] = static_cast<uint8_t>(texels[i].r);
        m[4 * i + 3] = static_cast<uint8_t>(texels[i].a);
    }
    return m;
}

// The stored bytes of a flat texel: 255 = rnd(128 + 127 x 1) and 128 = rnd(128 + 127 x 0), with
// alpha 255.
const Texel kFlat{255, 128, 128, 255};

}  // namespace

// With every height equal, both slopes are zero, so the scale has nothing to multiply. A scale of
// 0 and a negative scale must therefore give the same flat map as positive ones.
TEST(NormalMapTest, ConstantHeightIsFlatAtAnyScale) {
    std::vector<uint8_t> heights(8 * 4, 77);
    for (float scale : {0.0f, 1.0f, 3.5f, -20.0f}) {
        // The returned buffer belongs to the test, which releases it with std::free.
        uint8_t* m = heightToNormalMap(heights.data(), 8, 4, 8, 4, scale);
        ASSERT_NE(m, nullptr);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(texel(m, 8, x, y), kFlat) << x << "," << y << " scale " << scale;
        std::free(m);
    }
}

TEST(NormalMapTest, StepTiltsOnlyTheColumnBeforeItAndWraps) {
    // One row, heights 0 in columns 0..3 and 255 in 4..7. At scale 1 the step
    // gives |A| = 1, g = 1/sqrt(2): byte 0 = rnd(128 + 89.80) = 218, byte 1 =
    // rnd(128 -/+ 89.80). Column 3 rises to column 4 (A = -1: 218); column 7
    // wraps to column 0 and falls (A = +1: 38). The single row is its own lower
    // neighbour, so B = 0.
    std::vector<uint8_t> heights = {0, 0, 0, 0, 255, 255, 255, 255};
    uint8_t* m = heightToNormalMap(heights.data(), 8, 1, 8, 1, 1.0f);
    ASSERT_NE(m, nullptr);
    for (int x = 0; x < 8; ++x) {
        // Only columns 3 and 7 have a right-hand neighbour of different height. Every other column
        // compares equal heights and must stay flat.
        Texel want = x == 3 ? Texel{218, 218, 128, 255} : x == 7 ? Texel{218, 38, 128, 255} : kFlat;
        EXPECT_EQ(texel(m, 8, x, 0), want) << "column " << x;
    }
    std::free(m);

    // The same step down the rows: row 3's lower neighbour is row 0.
    std::vector<uint8_t> column = {255, 255, 0, 0, 0, 0, 0, 0};  // 2 wide, rows 0 = 255, 1..3 = 0
    // Two columns and four rows, with only row 0 high. Row 1's lower neighbour, row 2, is also 0,
    // so row 1 stays flat.
    m = heightToNormalMap(column.data(), 2, 4, 2, 4, 1.0f);
    ASSERT_NE(m, nullptr);
    for (int x = 0; x < 2; ++x) {
        // The vertical slope moves the third byte the way the horizontal slope moved the second.
        // The second byte stays 128 because each row is constant across its two wrapping columns.
        EXPECT_EQ(texel(m, 2, x, 0), (Texel{218, 128, 218, 255})) << "row 0 falls to row 1: B = +1";
        EXPECT_EQ(texel(m, 2, x, 1), kFlat);
        EXPECT_EQ(texel(m, 2, x, 3), (Texel{218, 128, 38, 255})) << "row 3 rises to row 0: B = -1";
    }
    std::free(m);
}

// Each case reduces one 2x2 map to 1x1. The expected bytes show that texels with alpha 0 add no
// direction. With no weight at all, the result is the flat direction with alpha 0, whatever
// colours those texels hold.
TEST(NormalMapTest, DownsampleBlocks) {
    struct Case {
        const char* what;
        std::vector<Texel> block;  // 2x2: (0,0), (1,0), (0,1), (1,1)
        Texel want;
    } cases[] = {
        {"four flat texels: 255 and 128 decode slightly above 1 and 0", {kFlat, kFlat, kFlat, kFlat}, {255, 129, 129, 255}},
        {"all alphas 0", {{10, 200, 30, 0}, {90, 20, 3, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}}, {255, 128, 128, 0}},
        // Two weighted texels: L / 4 = 2 x 1.00799 / 4 = 0.504, alpha rnd(128.52) = 129.
        {"half the weight", {kFlat, {0, 0, 0, 0}, kFlat, {40, 40, 40, 0}}, {255, 129, 129, 129}},
    };
    for (const Case& c : cases) {
        // The arguments are the source size and then the next level's size.
        uint8_t* next = downsampleNormalMap(mapOf(c.block), 2, 2, 1, 1);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(texel(next, 1, 0, 0), c.want) << c.what;
        std::free(next);
    }
}

// If any texel outside the top-left block were read, its zero alpha would lower the result below
// the four-flat-texel value.
TEST(NormalMapTest, OddSizesStayInsideTheNextLevel) {
    // 3x3 into 1x1: only the block at (0, 0) has a place. Run under the
    // sanitizer build this also proves nothing is written past the one texel.
    std::vector<Texel> texels(9, Texel{0, 0, 0, 0});
    // In a 3-wide row-major map, indices 0, 1, 3 and 4 are (0,0), (1,0), (0,1) and (1,1): the
    // top-left 2x2 block.
    texels[0] = texels[1] = texels[3] = texels[4] = kFlat;
    uint8_t* next = downsampleNormalMap(mapOf(texels), 3, 3, 1, 1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(texel(next, 1, 0, 0), (Texel{255, 129, 129, 255}));
    std::free(next);

    // 5x1 into 2x1: blocks at columns 0 and 2 land; the one at 4 is dropped.
    // Row 0 wraps to itself, so each block is two texels counted twice.
    std::vector<Texel> row(5, kFlat);
    // Columns 2 and 3 form the second block, and both have alpha 0. That block must come out as
    // the no-weight fallback, {255, 128, 128, 0}.
    row[2] = row[3] = Texel{0, 0, 0, 0};
    next = downsampleNormalMap(mapOf(row), 5, 1, 2, 1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(texel(next, 2, 0, 0), (Texel{255, 129, 129, 255}));
    EXPECT_EQ(texel(next, 2, 1, 0), (Texel{255, 128, 128, 0}));
    std::free(next);
}

// Checks a full mip chain. Each level halves both dimensions, and a dimension stops at 1 once it
// reaches 1.
TEST(NormalMapTest, UploadFillsTheWholeMipChain) {
    ZZ_REQUIRE_GL();
    const int w = 256, h = 128;
    std::vector<uint8_t> heights(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) heights[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((x * 7 + y * 3) & 255);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // uploadNormalMap writes into whatever 2D texture is bound, so the bind above must come first.
    uploadNormalMap(heights.data(), w, h, w, h, 2.0f);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The width needs eight halvings to go from 256 to 1. The height reaches 1 at level 7 (2x1)
    // and stays there, which gives 9 levels in all.
    const int sizes[][2] = {{256, 128}, {128, 64}, {64, 32}, {32, 16}, {16, 8}, {8, 4}, {4, 2}, {2, 1}, {1, 1}};
    for (int level = 0; level < 9; ++level) {
        GLint lw = 0, lh = 0, format = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &lw);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &lh);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(lw, sizes[level][0]) << "level " << level;
        EXPECT_EQ(lh, sizes[level][1]) << "level " << level;
        EXPECT_EQ(format, GL_RGBA8) << "level " << level;
    }
    GLint beyond = -1;
    // A level that was never specified reports width 0. This shows the chain stops at the 1x1
    // level.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 9, GL_TEXTURE_WIDTH, &beyond);
    EXPECT_EQ(beyond, 0);

    // Level 0 holds the map as stored bytes (read back in the upload's order).
    uint8_t* want = heightToNormalMap(heights.data(), w, h, w, h, 2.0f);
    std::vector<uint8_t> got(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, got.data());
    EXPECT_EQ(std::memcmp(got.data(), want, got.size()), 0);
    std::free(want);
    glDeleteTextures(1, &tex);
}

TEST(CubeMapTest, FaceDirections) {
    // The texel nearest each face's centre points along the face's axis; the
    // first texel (column 0, row 0: s = t = -(1 - 1/size)) leans as OpenGL's
    // face orientation says.
    struct Case {
        int face;
        float axis[3];
        float corner[3];  // signs of the first texel's direction
    } cases[] = {
        {0, {1, 0, 0}, {1, 1, 1}},   {1, {-1, 0, 0}, {-1, 1, -1}}, {2, {0, 1, 0}, {-1, 1, -1}},
        {3, {0, -1, 0}, {-1, -1, 1}}, {4, {0, 0, 1}, {-1, 1, 1}},  {5, {0, 0, -1}, {1, 1, -1}},
    };
    for (const Case& c : cases) {
        float d[3];
        // For size 64, texel 32 gives s = t = 65/64 - 1 = 0.015625. That lean stays inside the
        // 0.02 tolerance around the face axis.
        cubeMapDirection(c.face, 64, 32, 32, d);
        EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1.0f, 1e-6f);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[k], c.axis[k], 0.02f) << "face " << c.face << " component " << k;
        // Texel (0, 0) leans by 63/64 in both s and t, so each component is about 1/1.72 = 0.58.
        // That clears 0.5 in the sign given by corner.
        cubeMapDirection(c.face, 64, 0, 0, d);
        for (int k = 0; k < 3; ++k) EXPECT_GT(d[k] * c.corner[k], 0.5f) << "face " << c.face << " component " << k;
    }
    // The same call also fills a struct of three floats, not only a float array.
    struct V {
        float x, y, z;
    } v{};
    cubeMapDirection(0, 2, 0, 0, v);  // s = t = -0.5: (1, 0.5, 0.5) / 1.2247449
    EXPECT_NEAR(v.x, 0.8164966f, 1e-6f);
    EXPECT_NEAR(v.y, 0.4082483f, 1e-6f);
    EXPECT_NEAR(v.z, 0.4082483f, 1e-6f);
}

TEST(CubeMapTest, FillsSixFacesOfTheBoundCubeMap) {
    ZZ_REQUIRE_GL();
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_CUBE_MAP, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows of 6 bytes; the texture loads leave it at 1
    // Fills the cube map bound above, with size-2 faces.
    makeNormalizedVectorCubeMap(2);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    // Size 2: every texel leans by 0.5 in s and t, so each component is
    // +-0.8164966 (rnd(231.70) = 232, rnd(24.30) = 24) or +-0.4082483
    // (rnd(179.85) = 180, rnd(76.15) = 76).
    const uint8_t facePlusX[12] = {232, 180, 180, 232, 180, 76, 232, 76, 180, 232, 76, 76};
    const uint8_t faceMinusZ[12] = {180, 180, 24, 76, 180, 24, 180, 76, 24, 76, 76, 24};
    uint8_t got[12];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_RGB, GL_UNSIGNED_BYTE, got);
    EXPECT_EQ(std::memcmp(got, facePlusX, 12), 0);
    glGetTexImage(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_RGB, GL_UNSIGNED_BYTE, got);
    EXPECT_EQ(std::memcmp(got, faceMinusZ, 12), 0);
    glDeleteTextures(1, &tex);
}

namespace {

// One intercepted combiner call. All arguments are widened to GLenum, so GLint and GLboolean
// arguments compare alike, and tests can index them by their position in the call.
struct CombinerCall {
    std::string name;
    std::vector<GLenum> args;
};
// Shared log that the rec* hooks append to. SetUp clears it, and tests clear it again before each
// case.
std::vector<CombinerCall> g_calls;

void GLAPIENTRY recParameteri(GLenum pname, GLint param) {
    g_calls.push_back({"parameteri", {pname, static_cast<GLenum>(param)}});
}
// Logs only pname. Every call must pass a colour whose first component is 0.1 and fourth is 0.
void GLAPIENTRY recParameterfv(GLenum pname, const GLfloat* params) {
    g_calls.push_back({"parameterfv", {pname}});
    EXPECT_EQ(params[0], 0.1f);
    EXPECT_EQ(params[3], 0.0f);
}
void GLAPIENTRY recInput(GLenum stage, GLenum portion, GLenum variable, GLenum input, GLenum mapping, GLenum usage) {
    g_calls.push_back({"input", {stage, portion, variable, input, mapping, usage}});
}
// Arguments are logged in call order, so for an output, args[2] is the AB output, args[5] the
// scale and args[7] the AB dot flag.
void GLAPIENTRY recOutput(GLenum stage, GLenum portion, GLenum ab, GLenum cd, GLenum sum, GLenum scale, GLenum bias,
                          GLboolean abDot, GLboolean cdDot, GLboolean mux) {
    g_calls.push_back({"output", {stage, portion, ab, cd, sum, scale, bias, abDot, cdDot, mux}});
}
// For a final input, args[1] is the input register and args[3] the component usage.
void GLAPIENTRY recFinal(GLenum variable, GLenum input, GLenum mapping, GLenum usage) {
    g_calls.push_back({"final", {variable, input, mapping, usage}});
}

// Points the NV combiner entry points at the recorders before each test and clears them
// afterwards. As a result, setupBumpCombiners writes to g_calls instead of a driver.
class CombinerTest : public testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        glCombinerParameteriNV = recParameteri;
        glCombinerParameterfvNV = recParameterfv;
        glCombinerInputNV = recInput;
        glCombinerOutputNV = recOutput;
        glFinalCombinerInputNV = recFinal;
    }
    void TearDown() override {
        glCombinerParameteriNV = nullptr;
        glCombinerParameterfvNV = nullptr;
        glCombinerInputNV = nullptr;
        glCombinerOutputNV = nullptr;
        glFinalCombinerInputNV = nullptr;
        // Leftover GL errors are drained only when a context exists, so they cannot leak into the
        // next test.
        if (testgl::ensureContext()) {
            while (glGetError() != GL_NO_ERROR) {
            }  // GL_REGISTER_COMBINERS_NV is unknown to Mesa
        }
    }
    // Counts logged calls with this name whose first argument is stage. For "final" the first
    // argument is the variable, so variables can be counted the same way.
    static int count(const char* name, GLenum stage) {
        int n = 0;
        for (const CombinerCall& c : g_calls) n += c.name == name && c.args[0] == stage;
        return n;
    }
    // Returns the first logged call with this name whose leading arguments equal prefix, or
    // nullptr if there is none.
    static const CombinerCall* find(const char* name, std::vector<GLenum> prefix) {
        for (const CombinerCall& c : g_calls) {
            if (c.name == name && std::equal(prefix.begin(), prefix.end(), c.args.begin())) return &c;
        }
        return nullptr;
    }
};

}  // namespace

TEST_F(CombinerTest, NothingIsCalledWithoutTheEntryPoints) {
    ZZ_REQUIRE_GL();
    // With one entry point missing, setupBumpCombiners must make no call to the other four.
    glFinalCombinerInputNV = nullptr;  // as on Mesa, where all of them are null
    // Clears old errors, so the check below sees only errors caused by setupBumpCombiners.
    while (glGetError() != GL_NO_ERROR) {
    }
    setupBumpCombiners(7, 1);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));  // not even the enable
}

TEST_F(CombinerTest, ModesAndFlag) {
    ZZ_REQUIRE_GL();
    struct Case {
        int mode, flag;
        int combiners;  // GL_NUM_GENERAL_COMBINERS_NV
        GLenum finalA, finalAUsage, finalD, finalE;
    } cases[] = {
        {7, 0, 2, GL_E_TIMES_F_NV, GL_RGB, GL_CONSTANT_COLOR0_NV, GL_TEXTURE0_ARB},
        {3, 1, 2, GL_E_TIMES_F_NV, GL_RGB, GL_ZERO, GL_SPARE0_NV},  // the flag forces mode 7
        {8, 0, 1, GL_SPARE0_NV, GL_ALPHA, GL_CONSTANT_COLOR0_NV, GL_TEXTURE0_ARB},
        {0, 0, 1, GL_E_TIMES_F_NV, GL_RGB, GL_CONSTANT_COLOR0_NV, GL_TEXTURE0_ARB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " flag " + std::to_string(c.flag));
        g_calls.clear();
        setupBumpCombiners(c.mode, c.flag);
        ASSERT_FALSE(g_calls.empty());
        EXPECT_EQ(g_calls[0].args, (std::vector<GLenum>{GL_NUM_GENERAL_COMBINERS_NV, static_cast<GLenum>(c.combiners)}));
        // Combiner 1's RGB and alpha outputs make two calls. They appear only when two general
        // combiners are in use.
        EXPECT_EQ(count("output", GL_COMBINER1_NV), c.combiners == 2 ? 2 : 0);
        EXPECT_EQ(count("final", GL_VARIABLE_A_NV) + count("final", GL_VARIABLE_G_NV), 2);

        // Combiner 0 RGB: spare0 = the dot product of the expanded textures.
        const CombinerCall* rgb0 = find("output", {GL_COMBINER0_NV, GL_RGB});
        ASSERT_NE(rgb0, nullptr);
        EXPECT_EQ(rgb0->args[2], static_cast<GLenum>(GL_SPARE0_NV));
        EXPECT_EQ(rgb0->args[7], static_cast<GLenum>(GL_TRUE));

        const CombinerCall* alpha0 = find("output", {GL_COMBINER0_NV, GL_ALPHA});
        ASSERT_NE(alpha0, nullptr);
        // Only mode 8 without the flag scales combiner 0's alpha by four.
        EXPECT_EQ(alpha0->args[5], static_cast<GLenum>(c.mode == 8 && !c.flag ? GL_SCALE_BY_FOUR_NV : GL_NONE));

        const CombinerCall* a = find("final", {GL_VARIABLE_A_NV});
        const CombinerCall* d = find("final", {GL_VARIABLE_D_NV});
        const CombinerCall* e = find("final", {GL_VARIABLE_E_NV});
        ASSERT_TRUE(a && d && e);
        EXPECT_EQ(a->args[1], c.finalA);
        EXPECT_EQ(a->args[3], c.finalAUsage);
        EXPECT_EQ(d->args[1], c.finalD);
        EXPECT_EQ(e->args[1], c.finalE);
    }
}

// Builds the full expected set of inputs, outputs and final inputs for each mode and flag. It then
// compares them with what was recorded and rejects any setting made twice.
TEST_F(CombinerTest, EveryInputAndOutputOfEachMode) {
    ZZ_REQUIRE_GL();
    using Args = std::vector<GLenum>;
    const GLenum T = GL_TRUE, F = GL_FALSE;
    for (const auto& [mode, flag] : std::vector<std::pair<int, int>>{{7, 0}, {7, 1}, {8, 0}, {8, 1}, {3, 0}, {0, 0}}) {
        SCOPED_TRACE("mode " + std::to_string(mode) + " flag " + std::to_string(flag));
        // The flag overrides the mode. Modes 3 and 0 take neither the mode 7 nor the mode 8 branch
        // below.
        const int effective = flag ? 7 : mode;
        // (stage, portion, variable) -> (input, mapping, usage); (stage, portion) -> output.
        std::map<Args, Args> inputs, outputs, finals;
        inputs[{GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV}] = {GL_TEXTURE0_ARB, GL_EXPAND_NORMAL_NV, GL_RGB};
        inputs[{GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV}] = {GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_RGB};
        outputs[{GL_COMBINER0_NV, GL_RGB}] = {GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_NONE, T, F, F};
        inputs[{GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_A_NV}] = {GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_ALPHA};
        // Mode 8 feeds texture 1's expanded blue into both products, each multiplied by a constant
        // one (inverted zero). It writes their sum, scaled by four, to spare0 alpha.
        if (effective == 8) {
            inputs[{GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_B_NV}] = {GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_BLUE};
            inputs[{GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_C_NV}] = {GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_ALPHA};
            inputs[{GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_D_NV}] = {GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_BLUE};
            outputs[{GL_COMBINER0_NV, GL_ALPHA}] = {GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_SCALE_BY_FOUR_NV,
                                                    GL_NONE, F, F, F};
        } else {
            // Otherwise spare0 alpha is texture 1's unsigned blue times one, taken from the AB
            // product.
            inputs[{GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_B_NV}] = {GL_TEXTURE1_ARB, GL_UNSIGNED_IDENTITY_NV, GL_BLUE};
            outputs[{GL_COMBINER0_NV, GL_ALPHA}] = {GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_NONE, F, F, F};
        }
        // The second combiner muxes between AB (zero) and CD, with spare0 as the D input. The flag
        // changes C from a constant one to spare0 itself.
        if (effective == 7) {
            inputs[{GL_COMBINER1_NV, GL_RGB, GL_VARIABLE_A_NV}] = {GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
            inputs[{GL_COMBINER1_NV, GL_RGB, GL_VARIABLE_B_NV}] = {GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
            inputs[{GL_COMBINER1_NV, GL_RGB, GL_VARIABLE_C_NV}] =
                flag ? Args{GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB} : Args{GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_RGB};
            inputs[{GL_COMBINER1_NV, GL_RGB, GL_VARIABLE_D_NV}] = {GL_SPARE0_NV, GL_SIGNED_IDENTITY_NV, GL_RGB};
            outputs[{GL_COMBINER1_NV, GL_RGB}] = {GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_NONE, GL_NONE, F, F, T};
            inputs[{GL_COMBINER1_NV, GL_ALPHA, GL_VARIABLE_A_NV}] = {GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_ALPHA};
            inputs[{GL_COMBINER1_NV, GL_ALPHA, GL_VARIABLE_B_NV}] = {GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_BLUE};
            outputs[{GL_COMBINER1_NV, GL_ALPHA}] = {GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_NONE, F, F, F};
        }
        // Final A is spare0 alpha only in mode 8. The flag turns D from constant colour 0 into
        // zero, and E from texture 0 alpha into spare0.
        finals[{GL_VARIABLE_A_NV}] = effective == 8 ? Args{GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA}
                                                    : Args{GL_E_TIMES_F_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
        finals[{GL_VARIABLE_B_NV}] = {GL_E_TIMES_F_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
        finals[{GL_VARIABLE_C_NV}] = {GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
        finals[{GL_VARIABLE_D_NV}] = flag ? Args{GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB}
                                          : Args{GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
        finals[{GL_VARIABLE_E_NV}] = flag ? Args{GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB}
                                          : Args{GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA};
        finals[{GL_VARIABLE_F_NV}] = {GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
        finals[{GL_VARIABLE_G_NV}] = {GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA};

        g_calls.clear();
        setupBumpCombiners(mode, flag);
        std::map<Args, Args> gotInputs, gotOutputs, gotFinals;
        int parameters = 0;
        for (const CombinerCall& c : g_calls) {
            const Args& a = c.args;
            bool fresh = true;
            // emplace reports false when the key already exists, which marks a setting that was
            // made twice.
            if (c.name == "input") fresh = gotInputs.emplace(Args(a.begin(), a.begin() + 3), Args(a.begin() + 3, a.end())).second;
            if (c.name == "output") fresh = gotOutputs.emplace(Args(a.begin(), a.begin() + 2), Args(a.begin() + 2, a.end())).second;
            if (c.name == "final") fresh = gotFinals.emplace(Args(a.begin(), a.begin() + 1), Args(a.begin() + 1, a.end())).second;
            if (c.name == "parameteri") {
                ++parameters;
                // The only parameteri call allowed is the combiner count, which is 2 only when the
                // effective mode is 7.
                EXPECT_EQ(a, (Args{GL_NUM_GENERAL_COMBINERS_NV, static_cast<GLenum>(effective == 7 ? 2 : 1)}));
            }
            EXPECT_TRUE(fresh) << c.name << " set twice";
        }
        EXPECT_EQ(parameters, 1);
        EXPECT_EQ(gotInputs, inputs);
        EXPECT_EQ(gotOutputs, outputs);
        EXPECT_EQ(gotFinals, finals);
    }
}

TEST(RsqrtTest, TableAndNewtonStep) {
    buildRsqrtTable();
    EXPECT_EQ(g_rsqrtTable[64], 255);
    EXPECT_NEAR(fastRsqrt(4.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(fastRsqrt(1.0f), 1.0f, 1e-5f);
    // A 7-bit seed is within about 2^-7 of the root; one Newton step squares
    // that: 1.5 x 2^-14 = 9.2e-5.
    double worst = 0;
    // Each step grows x by 0.1%, so about 92,000 samples cover 40 decades.
    for (float x = 1e-20f; x < 1e20f; x *= 1.001f) {
        // Relative error is measured in double, as fastRsqrt(x) x sqrt(x) - 1, so the check itself
        // adds almost no float rounding.
        double err = std::fabs(static_cast<double>(fastRsqrt(x)) * std::sqrt(static_cast<double>(x)) - 1.0);
        worst = std::max(worst, err);
    }
    EXPECT_LT(worst, 1.0e-4);
}
