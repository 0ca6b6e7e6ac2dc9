// Test control of the audio stand-in: what the device is doing, for tests that
// check playback without listening. Program code never includes this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace basstest {

// ---- A record of the calls ----

struct Call {
    std::string name;      // "BASS_Init", "BASS_StreamCreateFile", ...
    int64_t argument = 0;  // BASS_Init: the device; BASS_StreamCreateFile: the handle it
                           // returned; stream calls: the stream; others 0
};
// From now on every call of the library's nine is recorded.
void recordCalls(bool on);
// The calls recorded since the last call, in order; clears the record.
std::vector<Call> takeCalls();

// ---- The device list ----

// BASS_GetDeviceDescription lists these names instead of SDL's output devices
// (an empty list lists none); each opens SDL's default output. Takes effect at
// the next listing after BASS_Free or before the first.
void fakeDevices(std::vector<std::string> names);
// Back to SDL's output devices.
void useSystemDevices();

// ---- What the device is doing ----

// Frames per second of the open device; 0 when none is open.
int deviceRate();
// The device frame audible now (negative before the first buffer has sounded);
// 0 when no device is open.
int64_t audibleFrame();
// Frames the device has taken from the mixer since it was opened.
int64_t framesTaken();

}  // namespace basstest
