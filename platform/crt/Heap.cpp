// Heap housekeeping of the C run time: see Heap.h.
#include "platform/crt/Heap.h"

#include <malloc.h>

namespace crt {

void releaseFreedMemory() { malloc_trim(0); }

}  // namespace crt
