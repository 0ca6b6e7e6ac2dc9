// Noise textures: octave count, the alpha disc and the turbulence texels against
// their formulas, byte wrapping, repeatable updates and the uploaded texels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/ExtensionLoader.h"
#include "resources/Noise.h"
#include "scene/NoiseTexture.h"
#include "tests/support/GlTest.h"

namespace {

// The turbulence sum in double from noise3f samples at the given octaves.
double turbulence(double u, double v, float z, int octaves, double persistence) {
    // The sum starts at weight 1. Each octave doubles the frequency (1 << l) and multiplies the
    // weight by persistence. For example, three octaves at persistence 0.5 give |n(u,v,z)| +
    // 0.5|n(2u,2v,z)| + 0.25|n(4u,4v,z)|.
    double sum = 0, a = 1;
    for (int l = 0; l < octaves; ++l) {
        const float f = static_cast<float>(1 << l);
        sum += a * std::fabs(noise3f(static_cast<float>(u) * f, static_cast<float>(v) * f, z));
        a *= persistence;
    }
    return sum;
}

// lrint rounds to nearest, with ties to even under the default rounding mode. The mask then keeps
// the low eight bits with no clamp, so 300.0 becomes 44 and 256.0 becomes 0, the same wrap the
// noiseByte cases expect.
int byteOf(double x) { return static_cast<int>(std::lrint(x)) & 0xFF; }

// Distance on the byte circle: the wrap makes 255 and 0 neighbours.
int byteDistance(int a, int b) {
    // The mask folds a negative or large difference onto 0..255, and anything past 128 is measured
    // the other way round. For example, a = 255 and b = 0 give d = 255, so the distance is 1.
    const int d = std::abs(a - b) & 0xFF;
    return d > 128 ? 256 - d : d;
}

class NoiseTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZZ_REQUIRE_GL();
        g_extensionLoader.load();
    }
};

}  // namespace

TEST(NoiseByte, NearestIntegerLowEightBitsNoClamp) {
    const struct { float in; int out; } cases[] = {
        {0.0f, 0}, {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {254.6f, 255}, {255.0f, 255},
        {255.5f, 0}, {256.0f, 0}, {300.0f, 44}, {511.4f, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(noiseByte(c.in), c.out) << "value " << c.in;
}

// The expected octave count is log2 of the width, so 32 gives 5, 64 gives 6, 16 gives 4, and a
// width of 1 gives no octaves at all.
TEST_F(NoiseTextureTest, OctavesFollowTheWidth) {
    const struct { int width; int octaves; } cases[] = {{32, 5}, {64, 6}, {16, 4}, {1, 0}};
    for (const auto& c : cases) {
        NoiseTexture t("t", c.width, c.width);
        t.load();
        EXPECT_EQ(t.octaves, c.octaves) << "width " << c.width;
    }
}

TEST_F(NoiseTextureTest, AlphaIsTheNoisyDisc) {
    NoiseTexture t("particle sys smoke", 32, 32);
    t.load();
    ASSERT_NE(t.alpha, nullptr);
    int mismatches = 0;
    for (int j = 0; j < 32; ++j)
        for (int k = 0; k < 32; ++k) {
            // The disc is centred on texel (16, 16), and radial is 0.5 there and falls to 0 at
            // distance 16. Turbulence samples at (k + 1) / 32, so the last column and row sample
            // at exactly 1.0.
            const double dist = std::sqrt(double((k - 16) * (k - 16) + (j - 16) * (j - 16)));
            const double radial = (32.0 - dist) / 32.0 - 0.5;
            const double r = radial >= 0 ? radial : 0;
            const double T = turbulence((k + 1) / 32.0, (j + 1) / 32.0, 0.5f, 5, 0.5);
            const int expected = byteOf(r * (0.4 * T + 0.5) * 255.0);
            const int got = t.alpha[j * 32 + k];
            // One step on the byte circle is tolerated for float-versus-double differences between
            // the texture's sum and this one. The circle distance keeps a wrap between 255 and 0
            // from counting as a large error.
            if (byteDistance(got, expected) > 1) {
                ++mismatches;
                ADD_FAILURE() << "alpha at (" << k << ", " << j << "): " << got << " expected " << expected;
            }
            // Outside the disc the product is zero whatever the turbulence is, so the byte must be
            // exactly 0 with no tolerance.
            if (r == 0) {
                EXPECT_EQ(got, 0) << "outside the disc at (" << k << ", " << j << ")";
            }
        }
    EXPECT_EQ(mismatches, 0);
    // The centre has radial 0.5: at least half of 255 times 0.5.
    EXPECT_GE(t.alpha[16 * 32 + 16], 63);
    // Both corners lie outside the disc. (0, 0) is sqrt(512) ≈ 22.6 from the centre and (31, 31)
    // is sqrt(450) ≈ 21.2, so radial is negative and clamps to 0.
    EXPECT_EQ(t.alpha[0], 0);
    EXPECT_EQ(t.alpha[31 * 32 + 31], 0);
}

TEST_F(NoiseTextureTest, UpdateWritesTurbulenceGreyOverAlphaAndUploadsIt) {
    NoiseTexture t("particle sys smoke", 32, 32);
    t.load();
    const float z = 1.25f;
    // update takes a pointer to the z slice. Each texel is four bytes: 255 times the turbulence in
    // red, green and blue, and the load-time alpha byte in the fourth.
    t.update(&z);
    for (int j = 0; j < 32; ++j)
        for (int k = 0; k < 32; ++k) {
            const int i = j * 32 + k;
            const int expected = byteOf(255.0 * turbulence((k + 1) / 32.0, (j + 1) / 32.0, z, 5, 0.5));
            ASSERT_LE(byteDistance(t.pixels[4 * i], expected), 1) << "grey at (" << k << ", " << j << ")";
            ASSERT_EQ(t.pixels[4 * i + 1], t.pixels[4 * i]);
            ASSERT_EQ(t.pixels[4 * i + 2], t.pixels[4 * i]);
            ASSERT_EQ(t.pixels[4 * i + 3], t.alpha[i]);
        }

    // This snapshot checks that update is repeatable. The same z must reproduce every byte, while
    // z = 1.26 must change at least one.
    std::vector<uint8_t> before(t.pixels, t.pixels + 32 * 32 * 4);
    t.update(&z);
    EXPECT_EQ(std::vector<uint8_t>(t.pixels, t.pixels + 32 * 32 * 4), before) << "same z, same texels";
    const float later = 1.26f;
    t.update(&later);
    EXPECT_NE(std::vector<uint8_t>(t.pixels, t.pixels + 32 * 32 * 4), before) << "the texture animates with z";

    std::vector<uint8_t> uploaded(32 * 32 * 4);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    // Pack alignment 1 keeps the read-back rows laid out exactly like the pixels array, so the two
    // vectors compare byte for byte.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, uploaded.data());
    EXPECT_EQ(uploaded, std::vector<uint8_t>(t.pixels, t.pixels + 32 * 32 * 4));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(NoiseTextureTest, LuminanceFormAndApplyState) {
    // Width 16 and height 8 give 4 octaves at persistence 0.7. pixels holds one byte per texel,
    // indexed j * 16 + k, and v samples at (j + 1) / 8, so both axes span (0, 1].
    NoiseTextureMaterial m("lum", 16, 8, 0.7f);
    m.load();
    EXPECT_EQ(m.kind, kMaterialProcedural);
    const float z = 0.3f;
    m.update(&z);
    for (int j = 0; j < 8; ++j)
        for (int k = 0; k < 16; ++k) {
            const int expected = byteOf(255.0 * turbulence((k + 1) / 16.0, (j + 1) / 8.0, z, 4, 0.7));
            ASSERT_LE(byteDistance(m.pixels[j * 16 + k], expected), 1) << "(" << k << ", " << j << ")";
        }

    // Texture generation on S is switched on first so that the check below shows apply turning it
    // off.
    glEnable(GL_TEXTURE_GEN_S);
    m.apply(0);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), m.texture);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    GLfloat diffuse[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    // apply sets the diffuse alpha to 1.
    EXPECT_EQ(diffuse[3], 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
