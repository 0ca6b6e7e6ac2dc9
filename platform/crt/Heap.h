// The C run time's heap on this platform. The heap the program was written for
// gives large freed blocks back to the system; glibc's keeps them once its
// mapping threshold has risen, so a process that loads many pictures, archive
// members and scene files holds their memory for the rest of its life.
#pragma once

namespace crt {

// Large blocks (256 KB and more) are mapped from the system on allocation and
// returned to it when freed, whatever was freed before. Called by the process
// entry before anything else; calling it again changes nothing.
void configureHeap();

}  // namespace crt
