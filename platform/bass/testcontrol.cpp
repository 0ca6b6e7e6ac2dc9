// Read-only views of the audio library's state for tests.
#include "platform/bass/testcontrol.h"

#include "platform/bass/Library.h"

namespace basstest {

int deviceRate() {
    bass::Library& lib = bass::library();
    return lib.initialised ? lib.rate : 0;
}

int64_t audibleFrame() {
    bass::Library& lib = bass::library();
    if (!lib.initialised) return 0;
    std::lock_guard<std::mutex> lock(lib.mutex);
    return lib.audibleFrame(bass::Library::Clock::now());
}

int64_t framesTaken() {
    bass::Library& lib = bass::library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    return lib.framesTaken;
}

}  // namespace basstest
