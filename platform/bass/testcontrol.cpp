// Read-only views of the audio library's state for tests.
#include "platform/bass/testcontrol.h"

#include "platform/bass/Library.h"

namespace {

// Recording state used by noteCall and the test functions; it is not under the library's mutex.
bool g_recording = false;
std::vector<basstest::Call> g_calls;

}  // namespace

namespace bass {

void noteCall(const char* name, int64_t argument) {
    if (g_recording) g_calls.push_back({name, argument});
}

}  // namespace bass

namespace basstest {

void recordCalls(bool on) {
    g_recording = on;
    // Turning recording off discards calls not yet taken.
    if (!on) g_calls.clear();
}

std::vector<Call> takeCalls() {
    std::vector<Call> calls;
    // The swap hands out the record and empties it in one step.
    calls.swap(g_calls);
    return calls;
}

void fakeDevices(std::vector<std::string> names) {
    bass::Library& lib = bass::library();
    // takeDeviceList reads this only while no list is held, so the change shows after BASS_Free or
    // before the first listing.
    lib.fakeDeviceList = true;
    lib.fakeDeviceNames = std::move(names);
}

void useSystemDevices() {
    bass::Library& lib = bass::library();
    lib.fakeDeviceList = false;
    lib.fakeDeviceNames.clear();
}

int deviceRate() {
    bass::Library& lib = bass::library();
    return lib.initialised ? lib.rate : 0;
}

int64_t audibleFrame() {
    bass::Library& lib = bass::library();
    if (!lib.initialised) return 0;
    // The lock is needed because audibleFrame reads fields that the mixer callback writes under
    // the same mutex.
    std::lock_guard<std::mutex> lock(lib.mutex);
    return lib.audibleFrame(bass::Library::Clock::now());
}

int64_t framesTaken() {
    bass::Library& lib = bass::library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    return lib.framesTaken;
}

}  // namespace basstest
