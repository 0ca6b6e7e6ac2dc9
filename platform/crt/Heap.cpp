// Heap policy of the C run time: see Heap.h.
#include "platform/crt/Heap.h"

#include <malloc.h>

namespace crt {

namespace {

// Blocks below this come from the process heap; from it up, from the system.
// Setting it also fixes it: glibc no longer raises it to the size of the
// largest block freed so far.
constexpr int kLargeBlock = 256 * 1024;

}  // namespace

void configureHeap() { mallopt(M_MMAP_THRESHOLD, kLargeBlock); }

}  // namespace crt
