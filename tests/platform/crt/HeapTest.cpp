// Heap housekeeping: memory freed inside the heap (not at its end, which the
// C library trims by itself) goes back to the system, and what is still
// allocated stays intact.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/crt/Heap.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZZ_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZZ_OWN_ALLOCATOR 1
#endif
#endif

namespace {

long residentBytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// Allocates and fills a block the compiler cannot drop.
char* filledBlock(size_t size, char value) {
    char* p = static_cast<char*>(std::malloc(size));
    if (p) std::memset(p, value, size);
    asm volatile("" : : "r"(p) : "memory");
    return p;
}

TEST(HeapTest, FreedMemoryInsideTheHeapGoesBackAndLiveBlocksStay) {
#ifdef ZZ_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
#endif
    constexpr size_t kBlock = 64 * 1024;  // from the heap, never mapped on its own
    constexpr int kBlocks = 128;          // 8 MB
    std::vector<char*> freed;
    for (int i = 0; i < kBlocks; ++i) freed.push_back(filledBlock(kBlock, 1));
    char* live = filledBlock(kBlock, 7);  // after the others: the heap cannot shrink from its end
    ASSERT_NE(live, nullptr);
    for (char* p : freed) std::free(p);

    const long before = residentBytes();
    crt::releaseFreedMemory();
    const long released = before - residentBytes();
    EXPECT_GE(released, static_cast<long>(kBlocks * kBlock / 2)) << "bytes given back: " << released;
    for (size_t i = 0; i < kBlock; ++i) {
        ASSERT_EQ(live[i], 7) << "the live block changed at " << i;
    }
    std::free(live);
}

}  // namespace
