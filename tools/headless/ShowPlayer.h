// Plays the whole show in-process: the program's entry on the win32 stand-in,
// the settings dialog answered by script, the clock in virtual time stepped a
// fixed number of frames per show-second, and a caller's function after every
// show frame (to time it, read its pixels, check its errors).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/testcontrol.h"

namespace showplayer {

struct ShowOptions {
    std::string dataFolder = ".";  // the run's working directory
    int width = 640;               // 640 x 480: the window; 800 x 600 and
    int height = 480;              // 1024 x 768: that full-screen mode
    bool sound = false;            // play the music on the default device
    int framesPerSecond = 30;      // show frames per show-second, 1 to 50 (the frame timer's rate)
    DWORD startTick = 1000;        // ms: the virtual clock while the show loads, and its clock's start
};

// Frame 0 comes at the frame timer's first tick (0.02 s); frame k > 0 at
// k / framesPerSecond seconds, rounded to the millisecond.
struct ShowFrame {
    int index;       // 0 for the show's first frame
    float showTime;  // seconds since the show's clock started, as the timeline sees it
};

// Called after each show frame is drawn, with its context current and before
// the buffers swap; return false to leave the show with Esc.
using FrameFunction = std::function<bool(const ShowFrame&)>;

struct ShowResult {
    int exitCode = -1;  // WinMain's
    int frames = 0;     // show frames drawn
    std::vector<win32test::MessageBoxRecord> messageBoxes;  // recorded, answered at once
};

// Runs WinMain from the settings dialog to its end (the 315-second end, or Esc
// when onFrame asks). The program's globals and the stand-in are reset before
// and after. False, with *error, when the options cannot be played (a size
// with no setting, a rate out of range, a folder that cannot be entered).
bool playShow(const ShowOptions& options, const FrameFunction& onFrame, ShowResult* result, std::string* error);

// The program's globals as at process start, the win32 stand-in forgotten.
void resetProgram();

}  // namespace showplayer
