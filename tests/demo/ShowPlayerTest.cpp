// The whole-show driver over an empty data folder: the show's clock steps by
// the asked rate, every show frame reaches the caller, and the caller can leave.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/GlApi.h"
#include "demo/WindowProc.h"
#include "tools/headless/ShowPlayer.h"

namespace {

std::string emptyFolder() {
    // mkdtemp fills in the XXXXXX in place and returns null on failure, which becomes an empty
    // string for the callers' asserts.
    char folder[] = "/tmp/zz-show-XXXXXX";
    return mkdtemp(folder) ? folder : "";
}

TEST(ShowPlayerTest, StepsTheClockAtTheAskedRateToTheEnd) {
    const std::string folder = emptyFolder();
    ASSERT_FALSE(folder.empty());
    showplayer::ShowOptions options;
    options.dataFolder = folder;
    // 2 frames a second puts 500 ms of show time between frames.
    options.framesPerSecond = 2;
    std::vector<float> times;
    std::vector<GLint> viewportWidths;
    showplayer::ShowResult result;
    std::string error;
    ASSERT_TRUE(showplayer::playShow(
        options,
        [&](const showplayer::ShowFrame& frame) {
            // Indexes must arrive from 0 with no gaps, one per callback.
            EXPECT_EQ(frame.index, static_cast<int>(times.size()));
            times.push_back(frame.showTime);
            GLint v[4] = {};
            // Read inside the callback, while the show's GL context is still current.
            glGetIntegerv(GL_VIEWPORT, v);
            viewportWidths.push_back(v[2]);
            return true;
        },
        &result, &error))
        << error;
    rmdir(folder.c_str());

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.frames, static_cast<int>(times.size()));
    // Frame 0 at the first timer tick, 20 ms in; frame k at start + 500 k ms; the
    // first timer tick after a frame past 315 s ends the show.
    const float start = frameClock(options.startTick);
    ASSERT_GE(times.size(), 2u);
    EXPECT_EQ(times[0], frameClock(options.startTick + 20) - start);
    for (size_t k = 1; k < times.size(); ++k) {
        ASSERT_EQ(times[k], frameClock(options.startTick + static_cast<DWORD>(500 * k)) - start) << "frame " << k;
    }
    // Frame 0, then frames 1 to 631 at 0.5 k s: frame 630 is at 315.0 s and does not end the show,
    // frame 631 at 315.5 s does, giving 632.
    EXPECT_EQ(times.size(), 632u) << "0.02 s, then 0.5 s to 315.5 s";
    EXPECT_GT(times.back(), 315.0f);
    EXPECT_LE(times[times.size() - 2], 315.0f);
    for (GLint w : viewportWidths) ASSERT_EQ(w, 640);
    bool archiveBox = false;
    // The folder is empty, so the data file can't be opened, yet the show still plays to its end.
    for (const auto& box : result.messageBoxes) archiveBox = archiveBox || box.text == "Couldn't open data file!";
    EXPECT_TRUE(archiveBox);
}

TEST(ShowPlayerTest, FullScreenSizeAndLeavingEarly) {
    const std::string folder = emptyFolder();
    ASSERT_FALSE(folder.empty());
    showplayer::ShowOptions options;
    options.dataFolder = folder;
    options.width = 1024;
    options.height = 768;
    GLint viewport[4] = {};
    showplayer::ShowResult result;
    std::string error;
    ASSERT_TRUE(showplayer::playShow(
        options,
        [&](const showplayer::ShowFrame& frame) {
            glGetIntegerv(GL_VIEWPORT, viewport);
            // True for frames 0, 1 and 2, false at 3, so frame 3 is drawn and then the show stops.
            return frame.index < 3;
        },
        &result, &error))
        << error;
    rmdir(folder.c_str());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.frames, 4) << "the frame that asked to leave is the last";
    EXPECT_EQ(viewport[2], 1024);
    // 1024x768 gives a viewport 1024 wide and 512 tall, a 2:1 picture.
    EXPECT_EQ(viewport[3], 512);
}

TEST(ShowPlayerTest, RefusesWhatCannotBePlayed) {
    struct Case {
        int width, height, fps;
        const char* folder;
    };
    // A 640x400 size, 0 and 51 frames a second, and a missing folder; 640x480 at 30 with /tmp is
    // the playable baseline each case changes.
    const Case cases[] = {{640, 400, 30, "/tmp"}, {640, 480, 0, "/tmp"}, {640, 480, 51, "/tmp"},
                          {640, 480, 30, "/nonexistent/zz"}};
    for (const Case& c : cases) {
        showplayer::ShowOptions options;
        options.width = c.width;
        options.height = c.height;
        options.framesPerSecond = c.fps;
        options.dataFolder = c.folder;
        int calls = 0;
        showplayer::ShowResult result;
        std::string error;
        // The callback counts its calls, so a refusal must come before any frame is shown.
        EXPECT_FALSE(showplayer::playShow(options, [&](const showplayer::ShowFrame&) { return ++calls > 0; },
                                          &result, &error))
            << c.width << "x" << c.height << " at " << c.fps;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(calls, 0);
    }
}

}  // namespace
