// A data file that is a named pipe: start-up goes as with the file missing, the
// same boxes and the same end, and never waits on the pipe.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/DemoSettings.h"
#include "tests/demo/ProgramFixture.h"
#include "tests/support/PipeWatchdog.h"

namespace fs = std::filesystem;

namespace {

// A fresh empty data folder as the working directory, removed afterwards.
class WorkingFolder {
public:
    WorkingFolder() {
        previous_ = fs::current_path();
        char folder[] = "/tmp/zz-pipes-XXXXXX";
        if (mkdtemp(folder)) root_ = folder;
        fs::current_path(root_);
    }
    ~WorkingFolder() {
        std::error_code ec;
        fs::current_path(previous_, ec);
        fs::remove_all(root_, ec);
    }
    // A named pipe at `relative`, its folders made.
    bool pipeAt(const std::string& relative) const {
        fs::create_directories((root_ / relative).parent_path());
        return testpipes::makePipe((root_ / relative).string());
    }
    std::string path(const std::string& relative) const { return (root_ / relative).string(); }

private:
    fs::path previous_, root_;
};

class DataPipeTest : public ProgramTest {
protected:
    // One windowed run without sound, left with Esc as soon as the loop runs:
    // the exit code, then every box as "caption: text".
    std::vector<std::string> run(const char* pipe) {
        resetProgram();
        BASS_Free();  // the library stays initialised after a run without sound
        win32test::setTickMode(win32test::TickMode::AutoAdvance);
        win32test::setTicks(kStart);
        WorkingFolder folder;
        std::vector<std::string> pipes;
        if (pipe) {
            EXPECT_TRUE(folder.pipeAt(pipe)) << pipe;
            pipes.push_back(folder.path(pipe));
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
            WorkingFolder folder;
            if (!folder.pipeAt("music/do_veziva.mp3")) std::exit(2);
            testpipes::PipeWatchdog watchdog({folder.path("music/do_veziva.mp3")}, [] { std::_Exit(3); });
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
