// The audio library's state, shared by the device side (devices.cpp) and the
// stream side (streams.cpp). The program calls from its GUI thread; SDL's audio
// thread runs the mixer. `mutex` guards every field the mixer touches.
#pragma once

#include <SDL2/SDL_audio.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bass/Mp3Stream.h"
#include "platform/bass/SampleRing.h"
#include "platform/bass/bass.h"

namespace bass {

// Recent output kept per stream: the analysis window plus the device's latency
// and one callback's worth, with room to spare.
constexpr size_t kRingFrames = 16384;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;  // frames per audio callback asked of SDL

struct Channel {
    explicit Channel(std::unique_ptr<Mp3Stream> d) : decoder(std::move(d)) {}
    std::unique_ptr<Mp3Stream> decoder;
    SampleRing ring{kRingFrames};  // this stream's share of the output
    bool playing = false;
};

struct Library {
    using Clock = std::chrono::steady_clock;

    ~Library();

    std::mutex mutex;

    // Guarded by mutex (the mixer reads and writes them).
    std::map<HSTREAM, std::unique_ptr<Channel>> channels;
    int64_t framesTaken = 0;       // frames the device has taken from the mixer
    size_t lastCallbackFrames = 0; // frames of the newest callback
    Clock::time_point lastCallbackTime;
    bool running = false;          // output started and not stopped
    Clock::time_point stoppedTime; // when output last stopped
    std::vector<float> mixScratch;

    // GUI thread only.
    bool initialised = false;
    bool holdsAudioSubsystem = false;
    SDL_AudioDeviceID device = 0;
    int rate = 0;              // device frames per second
    int latencyFrames = 0;     // frames queued in the device after a callback
    HSTREAM nextHandle = 1;
    // The device list handed out, kept until BASS_Free so the names stay valid.
    // An empty openName means the default output.
    bool deviceListTaken = false;
    std::vector<std::string> deviceNames;
    std::vector<std::string> deviceOpenNames;
    // A list a test put in place of SDL's devices (testcontrol.h).
    bool fakeDeviceList = false;
    std::vector<std::string> fakeDeviceNames;

    // The device frame audible at `now` (may be negative before output began).
    // Caller holds mutex.
    int64_t audibleFrame(Clock::time_point now) const;
};

Library& library();

// Adds a call to the test record when one is being kept (testcontrol.h).
void noteCall(const char* name, int64_t argument);

}  // namespace bass
