// A stop signal (SIGTERM) at each stage of a run ends the program as Quit would:
// from the dialog with code 0 and no window; during start-up at once with code
// 0 and the display mode put back; in the loop through the usual teardown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/DemoSettings.h"
#include "tests/demo/ProgramFixture.h"

namespace {

class StopSignalTest : public ProgramTest {};

// While one lives, a stop that ends this process (the way start-up leaves on a
// stop) fails the run instead of ending it with code 0 in the middle of a test.
class InProcessOnly {
public:
    InProcessOnly() {
        static bool registered = false;
        if (!registered) {
            registered = true;
            std::at_quick_exit([] {
                if (!active_) return;
                std::fprintf(stderr, "FAILED: a stop signal ended the test process\n");
                std::_Exit(1);
            });
        }
        active_ = true;
    }
    ~InProcessOnly() { active_ = false; }

private:
    static inline bool active_ = false;
};

TEST_F(StopSignalTest, InTheDialogItEndsAsQuitBeforeAnyWindow) {
    InProcessOnly inProcess;
    // The Start that follows is never clicked.
    win32test::scriptDialogAnswers({kIdMode800, win32test::kStopSignal, IDOK});
    EXPECT_EQ(runWinMain(), 0);
    EXPECT_EQ(g_quitRequested, 1);
    const win32test::DialogRecord dialog = win32test::lastDialog();
    EXPECT_TRUE(dialog.ended);
    EXPECT_EQ(dialog.result, 0);
    EXPECT_EQ(win32test::currentTopWindow(), nullptr);
    EXPECT_TRUE(win32test::takeDisplayModeChanges().empty());
    EXPECT_TRUE(win32test::takeMessageBoxes().empty());
}

TEST_F(StopSignalTest, InTheMessageLoopItEndsThroughTheTeardown) {
    InProcessOnly inProcess;
    win32test::offerDisplayModes({{800, 600}});
    win32test::runAt(kStart + 100, [] { win32test::raiseStopSignal(); });
    win32test::scriptDialogAnswers({kIdMode800, kIdNoSound, IDOK});
    EXPECT_EQ(runWinMain(), 0);
    EXPECT_EQ(win32test::currentTopWindow(), nullptr);
    EXPECT_EQ(g_hglrc, nullptr);
    EXPECT_GT(g_timeline.startTime, 0.0f) << "the loop ran";
    EXPECT_LT(g_now - g_timeline.startTime, 1.0f) << "ended at the signal, not at the show's end";
    int w = -1, h = -1;
    win32test::currentDisplayMode(&w, &h);
    EXPECT_EQ(w, 0) << "back to the desktop";
}

TEST_F(StopSignalTest, DuringStartUpItEndsTheProcessWithZeroAndTheDesktopMode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* when;
        bool atTheFirstBox;  // else at the first frame the loading draws
        const char* output;  // standard error from the first box on
    };
    // No data folder: the archive's box comes first, then the pictures' boxes.
    const Case cases[] = {
        {"while the first box is up", true,
         "^box: Couldn't open data file!\nframes: 2\naudio started: no\n"
         "mode change: 800x600\nmode change: desktop\ndisplay at exit: 0x0\n$"},
        {"between the two black frames", false,
         "^frames: 1\naudio started: no\nmode change: 800x600\nmode change: desktop\ndisplay at exit: 0x0\n$"},
    };
    for (const Case& c : cases) {
        char folder[] = "/tmp/zz-stop-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        EXPECT_EXIT(
            {
                if (chdir(folder) != 0) std::exit(2);
                win32test::offerDisplayModes({{800, 600}});
                win32test::takeDisplayModeChanges();
                const bool atBox = c.atTheFirstBox;
                win32test::onMessageBox([atBox](const win32test::MessageBoxRecord& box) {
                    std::fprintf(stderr, "box: %s\n", box.text.c_str());
                    if (atBox) win32test::raiseStopSignal();
                });
                static int frames = 0;
                win32test::onSwapBuffers([atBox] {
                    if (++frames == 1 && !atBox) win32test::raiseStopSignal();
                });
                basstest::recordCalls(true);
                // How far start-up got and what the display holds as the
                // process ends; no other way out of the process runs these.
                std::at_quick_exit([] {
                    bool audioStarted = false;
                    for (const auto& call : basstest::takeCalls()) audioStarted |= call.name == "BASS_Init";
                    std::fprintf(stderr, "frames: %d\naudio started: %s\n", frames, audioStarted ? "yes" : "no");
                    reportDisplayModes();
                });
                win32test::scriptDialogAnswers({kIdMode800, kIdNoSound, IDOK});
                runWinMain();
                std::exit(4);  // the start-up ran to its end
            },
            ::testing::ExitedWithCode(0), c.output)
            << c.when;
        rmdir(folder);
    }
}

}  // namespace
