// Test control of the audio stand-in: what the device is doing, for tests that
// check playback without listening. Program code never includes this header.
#pragma once

#include <cstdint>

namespace basstest {

// Frames per second of the open device; 0 when none is open.
int deviceRate();
// The device frame audible now (negative before the first buffer has sounded);
// 0 when no device is open.
int64_t audibleFrame();
// Frames the device has taken from the mixer since it was opened.
int64_t framesTaken();

}  // namespace basstest
