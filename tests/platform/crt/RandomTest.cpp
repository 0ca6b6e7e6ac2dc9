// The shared generator: its sequence from the initial seed and after srand, its
// range, and its independence from the C library's generator.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/crt/Random.h"

namespace {

// seed = seed * 214013 + 2531011 (mod 2^32); value = (seed >> 16) & 0x7FFF.
int referenceNext(unsigned int& seed) {
    seed = seed * 214013u + 2531011u;
    return static_cast<int>((seed >> 16) & 0x7FFFu);
}

}  // namespace

TEST(RandomTest, FirstValuesFromSeedOneAndAfterSrand) {
    // srand(1) restores the initial start; other tests may have drawn already.
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    crt::srand(1);
    for (int value : expected) EXPECT_EQ(value, crt::rand());

    for (unsigned int seed : {0u, 42u, 123456789u, 0xFFFFFFFFu}) {
        crt::srand(seed);
        unsigned int ref = seed;
        for (int i = 0; i < 1000; ++i) {
            int got = crt::rand();
            ASSERT_EQ(referenceNext(ref), got) << "seed " << seed << " draw " << i;
            ASSERT_GE(got, 0);
            ASSERT_LE(got, crt::kRandMax);
        }
    }
}

TEST(RandomTest, InitialSeedIsOneInAFreshProcess) {
    // The "threadsafe" style re-executes the program for the child, so it starts
    // with no draw taken, unlike a plain fork of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::exit(crt::rand() == 41 && crt::rand() == 18467 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RandomTest, LeavesTheCLibraryGeneratorAlone) {
    std::srand(7);
    int first = std::rand();
    std::srand(7);
    crt::srand(1);
    for (int i = 0; i < 10; ++i) crt::rand();
    EXPECT_EQ(first, std::rand());
}
