// The heap policy: large blocks come from the system and go back to it, even
// after a larger block was freed (which raises glibc's own threshold).
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "platform/crt/Heap.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZZ_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZZ_OWN_ALLOCATOR 1
#endif
#endif

namespace {

// Allocates and touches a block the compiler cannot drop.
void* touchedBlock(size_t size) {
    void* p = std::malloc(size);
    if (p) std::memset(p, 1, size);
    asm volatile("" : : "r"(p) : "memory");
    return p;
}

size_t systemBlockBytes() { return mallinfo2().hblkhd; }

TEST(HeapTest, LargeBlocksAreReturnedToTheSystemWhenFreed) {
#ifdef ZZ_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator has its own policy";
#endif
    crt::configureHeap();
    std::free(touchedBlock(16u << 20));

    struct Case {
        size_t size;
        bool fromSystem;
    } cases[] = {{256u << 10, true}, {1u << 20, true}, {4u << 20, true}, {64u << 10, false}};
    for (const Case& c : cases) {
        const size_t before = systemBlockBytes();
        void* block = touchedBlock(c.size);
        ASSERT_NE(block, nullptr);
        const size_t held = systemBlockBytes() - before;
        if (c.fromSystem) {
            EXPECT_GE(held, c.size) << c.size << " bytes come from the system";
        } else {
            EXPECT_EQ(held, 0u) << c.size << " bytes come from the process heap";
        }
        std::free(block);
        EXPECT_EQ(systemBlockBytes(), before) << c.size << " bytes are given back when freed";
    }
}

}  // namespace
