// A data file that is a named pipe: start-up goes as with the file missing, the
// same boxes and the same end, and never waits on the pipe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/DemoSettings.h"
#include "tests/demo/ProgramFixture.h"
#include "tests/resources/DataFolder.h"
#include "tests/support/PipeWatchdog.h"

namespace fs = std::filesystem;

namespace {

// A named pipe at `relative` in the working folder, its folders made: its
// absolute path, or "" when none could be made.
std::string pipeAt(const std::string& relative) {
    const fs::path path = fs::absolute(relative);
    fs::create_directories(path.parent_path());
    return testpipes::makePipe(path.string()) ? path.string() : "";
}

class DataPipeTest : public ProgramTest {
protected:
    // One windowed run without sound, left with Esc as soon as the loop runs:
    // the exit code, then every box as "caption: text".
    std::vector<std::string> run(const char* pipe) {
        resetProgram();
        BASS_Free();  // the library stays initialised after a run without sound
        win32test::setTickMode(win32test::TickMode::AutoAdvance);
        win32test::setTicks(kStart);
        testdata::DataFolder folder;
        std::vector<std::string> pipes;
        if (pipe) {
            pipes.push_back(pipeAt(pipe));
            EXPECT_FALSE(pipes.back().empty()) << pipe;
        }
        testpipes::PipeWatchdog watchdog(pipes);
        win32test::runAt(kStart + 100, [] { win32test::pressKey(win32test::currentTopWindow(), VK_ESCAPE); });
        win32test::scriptDialogAnswers({kIdWindowed, kIdNoSound, IDOK});
        std::vector<std::string> seen = {"exit " + std::to_string(runWinMain())};
        for (const auto& box : win32test::takeMessageBoxes()) seen.push_back(box.caption + ": " + box.text);
        EXPECT_FALSE(watchdog.stuck()) << "start-up waited on " << pipe;
        return seen;
    }
};

TEST_F(DataPipeTest, APipeForTheArchiveOrATextureGivesWhatAMissingFileGives) {
    const std::vector<std::string> missing = run(nullptr);
    ASSERT_GE(missing.size(), 2u);
    EXPECT_EQ(missing[0], "exit 0");
    EXPECT_EQ(missing[1], "Korvanel demo system error: Couldn't open data file!");
    // The archive; the loading screen's logo in "tex1"; a picture of the script.
    for (const char* pipe : {"scenes.dat", "tex1/logo.jpg", "textures/loggaq.jpg"}) {
        EXPECT_EQ(run(pipe), missing) << pipe;
    }
}

TEST_F(DataPipeTest, APipeForTheMusicWithSoundOnEndsWithCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // As with the music missing: both music boxes, then code 1. The child ends
    // with 3 should the open wait on the pipe.
    EXPECT_EXIT(
        {
            testdata::DataFolder folder;
            const std::string music = pipeAt("music/do_veziva.mp3");
            if (music.empty()) std::exit(2);
            testpipes::PipeWatchdog watchdog({music}, [] { std::_Exit(3); });
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            win32test::recordMessageBoxes(false);
            win32test::scriptDialogAnswers({kIdWindowed, IDOK});
            runWinMain();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1),
        "KVError: Error opening mp3 file: music/do_veziva.mp3\n(.|\n)*KVError: Error streaming music\n");
}

}  // namespace
