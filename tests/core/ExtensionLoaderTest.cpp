// Extension loader against the real software-rendered context.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/ExtensionLoader.h"
#include "tests/support/GlTest.h"

// wglGetProcAddress is wrapped at link time: with a set of offered names in
// place it answers from that set alone, as a driver offering exactly those
// entry points would; with none it passes the lookup on to the stand-in.
extern "C" PROC __real__Z17wglGetProcAddressPKc(LPCSTR name);

namespace {

// The names offered while loadOffering runs a load; null at every other time, so other lookups
// reach the real function.
const std::set<std::string>* g_offered = nullptr;

// The one address given out for every offered name. It makes a fetched pointer non-null, and the
// tests that offer names only compare load results and never call through it.
void offeredEntryPoint() {}

}  // namespace

// A null name is refused rather than looked up in the set.
extern "C" PROC __wrap__Z17wglGetProcAddressPKc(LPCSTR name) {
    if (!g_offered) return __real__Z17wglGetProcAddressPKc(name);
    return name && g_offered->count(name) ? &offeredEntryPoint : nullptr;
}

namespace {

// Padding the list and the name with spaces matches whole names only: " GL_EXT_a " is not found in
// " GL_EXT_ab ", while the first and last names in the list are still found.
bool listed(const char* extension) {
    std::string list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    std::string padded = " " + list + " ";
    return padded.find(std::string(" ") + extension + " ") != std::string::npos;
}

// What is fetched follows the context. The multitexture pointers are set, the
// compiled-vertex-array pair is set exactly when its extension is listed, and unlisted families
// stay null.
TEST(ExtensionLoaderTest, FetchesWhatTheContextOffersAndNothingElse) {
    ZZ_REQUIRE_GL();
    ExtensionLoader loader;
    // The WGL swap-control, pixel-format and pbuffer entry points do not exist here.
    EXPECT_EQ(loader.load(), 0);
    EXPECT_NE(loader.extensions, nullptr);

    ASSERT_TRUE(listed("GL_ARB_multitexture"));
    EXPECT_NE(glActiveTextureARB, nullptr);
    EXPECT_NE(glMultiTexCoord2fARB, nullptr);
    EXPECT_NE(glClientActiveTextureARB, nullptr);
    // Comparing two booleans passes both when pointer and listing are present and when both are
    // absent.
    EXPECT_EQ(glLockArraysEXT != nullptr, listed("GL_EXT_compiled_vertex_array"));
    EXPECT_EQ(glUnlockArraysEXT != nullptr, listed("GL_EXT_compiled_vertex_array"));

    // Mesa has no NV register combiners: all thirteen stay null.
    ASSERT_FALSE(listed("GL_NV_register_combiners"));
    const void* nv[] = {
        reinterpret_cast<const void*>(glCombinerParameterfvNV), reinterpret_cast<const void*>(glCombinerParameterivNV),
        reinterpret_cast<const void*>(glCombinerParameterfNV), reinterpret_cast<const void*>(glCombinerParameteriNV),
        reinterpret_cast<const void*>(glCombinerInputNV), reinterpret_cast<const void*>(glCombinerOutputNV),
        reinterpret_cast<const void*>(glFinalCombinerInputNV),
        reinterpret_cast<const void*>(glGetCombinerInputParameterfvNV),
        reinterpret_cast<const void*>(glGetCombinerInputParameterivNV),
        reinterpret_cast<const void*>(glGetCombinerOutputParameterfvNV),
        reinterpret_cast<const void*>(glGetCombinerOutputParameterivNV),
        reinterpret_cast<const void*>(glGetFinalCombinerInputfvNV),
        reinterpret_cast<const void*>(glGetFinalCombinerInputivNV),
    };
    for (const void* p : nv) EXPECT_EQ(p, nullptr);

    const void* wgl[] = {
        reinterpret_cast<const void*>(wglSwapIntervalEXT), reinterpret_cast<const void*>(wglGetSwapIntervalEXT),
        reinterpret_cast<const void*>(wglGetPixelFormatAttribivARB),
        reinterpret_cast<const void*>(wglGetPixelFormatAttribfvARB),
        reinterpret_cast<const void*>(wglChoosePixelFormatARB), reinterpret_cast<const void*>(wglCreatePbufferARB),
        reinterpret_cast<const void*>(wglGetPbufferDCARB), reinterpret_cast<const void*>(wglReleasePbufferDCARB),
        reinterpret_cast<const void*>(wglDestroyPbufferARB), reinterpret_cast<const void*>(wglQueryPbufferARB),
    };
    for (const void* p : wgl) EXPECT_EQ(p, nullptr);
}

// Loading again writes the same pointers into the globals, so a repeated load changes neither the
// result nor what callers hold.
TEST(ExtensionLoaderTest, SecondLoadGivesTheSameResult) {
    ZZ_REQUIRE_GL();
    ExtensionLoader loader;
    int first = loader.load();
    PFN_glActiveTextureARB active = glActiveTextureARB;
    PFN_glMultiTexCoord2fARB coord = glMultiTexCoord2fARB;
    EXPECT_EQ(loader.load(), first);
    EXPECT_EQ(glActiveTextureARB, active);
    EXPECT_EQ(glMultiTexCoord2fARB, coord);
}

// Unit 0 is made active again so later tests find the default active unit.
TEST(ExtensionLoaderTest, FetchedMultitextureEntryPointWorks) {
    ZZ_REQUIRE_GL();
    ExtensionLoader loader;
    loader.load();
    ASSERT_NE(glActiveTextureARB, nullptr);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE1_ARB);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

// With no offered set, the wrapper passes these names to the real lookup, which refuses names the
// context does not list; a null name gets null too.
TEST(ExtensionLoaderTest, VendorNamesOfUnlistedExtensionsAreRefused) {
    ZZ_REQUIRE_GL();
    EXPECT_EQ(wglGetProcAddress("glCombinerInputNV"), nullptr);
    EXPECT_EQ(wglGetProcAddress("glSomethingMadeUpEXT"), nullptr);
    EXPECT_EQ(wglGetProcAddress("wglSwapIntervalEXT"), nullptr);
    EXPECT_EQ(wglGetProcAddress(nullptr), nullptr);
}

// The fifteen entry points whose presence decides the load's result.
const char* const kRequired[] = {
    "glActiveTextureARB",       "glMultiTexCoord2fARB",         "glClientActiveTextureARB",
    "glLockArraysEXT",          "glUnlockArraysEXT",            "wglSwapIntervalEXT",
    "wglGetSwapIntervalEXT",    "wglGetPixelFormatAttribivARB", "wglGetPixelFormatAttribfvARB",
    "wglChoosePixelFormatARB",  "wglCreatePbufferARB",          "wglGetPbufferDCARB",
    "wglReleasePbufferDCARB",   "wglDestroyPbufferARB",         "wglQueryPbufferARB",
};

// Names whose presence or absence must leave the result unchanged.
const char* const kOptional[] = {
    "glMultiTexCoord2iARB",          "glMultiTexCoord3fARB",           "glMultiTexCoord3fvARB",
    "glCombinerParameterfvNV",       "glCombinerParameterivNV",        "glCombinerParameterfNV",
    "glCombinerParameteriNV",        "glCombinerInputNV",              "glCombinerOutputNV",
    "glFinalCombinerInputNV",        "glGetCombinerInputParameterfvNV", "glGetCombinerInputParameterivNV",
    "glGetCombinerOutputParameterfvNV", "glGetCombinerOutputParameterivNV", "glGetFinalCombinerInputfvNV",
    "glGetFinalCombinerInputivNV",
};

// Loads against a driver offering exactly `offered`, then puts the real
// pointers back for the tests that follow.
int loadOffering(const std::set<std::string>& offered) {
    // load writes global pointers that the other tests read. So after the offered load, g_offered
    // is cleared and a second load against the real context restores them; its result is dropped.
    ExtensionLoader loader;
    g_offered = &offered;
    int result = loader.load();
    g_offered = nullptr;
    loader.load();
    return result;
}

// Fifteen required and sixteen optional names make 31 in all. Each pass of the loop drops exactly
// one required name from those 31, so a 0 there shows that this one name alone decides the result.
TEST(ExtensionLoaderTest, ResultIsDecidedByTheRequiredEntryPointsAlone) {
    std::set<std::string> required(std::begin(kRequired), std::end(kRequired));
    std::set<std::string> all = required;
    all.insert(std::begin(kOptional), std::end(kOptional));

    EXPECT_EQ(loadOffering(all), 1);
    EXPECT_EQ(loadOffering(required), 1) << "the optional entry points do not affect the result";
    EXPECT_EQ(loadOffering({}), 0);
    for (const char* name : kRequired) {
        std::set<std::string> lacking = all;
        lacking.erase(name);
        EXPECT_EQ(loadOffering(lacking), 0) << "without " << name;
    }
}

}  // namespace
