// The C run time's heap on this platform. glibc keeps freed memory inside the
// process, where the heap the program was written for gives it back; start-up
// loading frees far more than it keeps (pictures, archive members, scene
// files), so its end hands that memory back to the system.
#pragma once

namespace crt {

// Returns the free memory of the heap to the system; what is allocated stays.
void releaseFreedMemory();

}  // namespace crt
