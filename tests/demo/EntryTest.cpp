// The entry and the window procedure in-process: from the settings dialog
// through the message loop to each way the demo ends, in virtual time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/GlApi.h"
#include "demo/DemoSettings.h"
#include "tests/demo/ProgramFixture.h"
#include "tests/resources/DataFolder.h"
#include "tools/writers/Mp3Writer.h"
#include "tools/writers/RarWriter.h"

namespace {

// An effect placed on the timeline from inside the loop: what it was drawn at,
// and the state of the world when the timeline destroyed it.
struct Observed {
    // Counts and records on which the test checks that drawing reached the effect and that the
    // teardown destroyed it.
    int renders = 0;
    // -1 until the first render, so a value of 0 or more shows that a draw happened.
    float lastLocal = -1.0f;
    bool destroyed = false;
    bool contextCurrentAtDestroy = false;
    bool contextHandleAtDestroy = false;
};

class ObservingEffect : public Effect {
public:
    explicit ObservingEffect(Observed* seen) : seen_(seen) {}
    ~ObservingEffect() override {
        seen_->destroyed = true;
        // glGetString gives null when no context is current, so a non-null result means the GL
        // context was still current during destruction.
        seen_->contextCurrentAtDestroy = glGetString(GL_VERSION) != nullptr;
        // Separately, whether the context handle had not yet been released when the effect was
        // destroyed.
        seen_->contextHandleAtDestroy = g_hglrc != nullptr;
    }
    int init() override { return 1; }
    int render(float localTime) override {
        ++seen_->renders;
        seen_->lastLocal = localTime;
        return 1;
    }

private:
    Observed* seen_;
};

// The current GL viewport as x, y, width, height.
std::array<GLint, 4> viewport() {
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

// Diagonal elements of a 4x4 matrix sit at indices 0, 5, 10 and 15, exactly those where i % 5 ==
// 0.
bool isIdentity(GLenum which) {
    GLfloat m[16];
    glGetFloatv(which, m);
    for (int i = 0; i < 16; ++i) {
        if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
    }
    return true;
}

// The dialog answers: windowed, no sound, then OK.
const std::vector<int> kWindowedSilent = {kIdWindowed, kIdNoSound, IDOK};

class EntryTest : public ProgramTest {};

TEST_F(EntryTest, QuitEndsWithZeroBeforeAnyWindow) {
    // Cancel in the settings dialog ends start-up before any window, display change, context or
    // box.
    win32test::scriptDialogAnswers({IDCANCEL});
    EXPECT_EQ(runWinMain(), 0);
    EXPECT_EQ(win32test::lastDialog().caption, "Korvanel Demo Settings");
    EXPECT_EQ(win32test::currentTopWindow(), nullptr);
    int w = -1, h = -1;
    win32test::currentDisplayMode(&w, &h);
    EXPECT_EQ(w, 0) << "the display mode is not changed";
    EXPECT_EQ(g_hglrc, nullptr);
    EXPECT_TRUE(win32test::takeMessageBoxes().empty());
}

TEST_F(EntryTest, WindowedViewportFollowsResizesAndEscEnds) {
    std::array<GLint, 4> atStart{}, afterResize{};
    bool matricesReset = false, modelviewCurrent = false;
    bool spectrumAllZero = true;
    HWND window = nullptr;
    Observed seen;
    std::vector<std::pair<UINT, WPARAM>> defaults;

    win32test::runAt(kStart, [&] {
        window = win32test::currentTopWindow();
        // Read before any resize. A 640-wide client with a 320-high band at y 80 makes the client
        // 480 high, the band centred: (480 - 320) / 2 = 80.
        atStart = viewport();
        // Without the script's effects, which set matrices of their own every frame.
        g_timeline.clear();
        g_timeline.createLayers(5);
        g_timeline.add(new ObservingEffect(&seen), 0, 0.0f, 1000.0f);
        // From here on, messages passed to default handling are recorded, so the key presses can
        // be checked afterwards.
        win32test::recordDefaultHandling(true);
        win32test::pressKey(window, VK_F1);
        win32test::pressKey(window, 'A');
    });
    win32test::runAt(kStart + 60, [&] {
        defaults = win32test::takeDefaultHandled();
        win32test::recordDefaultHandling(false);
        // Changes projection and leaves the texture matrix current, so the check after the resize
        // can tell that both matrices were reset and modelview selected.
        glMatrixMode(GL_PROJECTION);  // something for the resize to reset
        glScalef(2.0f, 2.0f, 2.0f);
        glMatrixMode(GL_TEXTURE);
        win32test::resizeClient(window, 1000, 300);
    });
    win32test::runAt(kStart + 200, [&] {
        afterResize = viewport();
        matricesReset = isIdentity(GL_PROJECTION_MATRIX) && isIdentity(GL_MODELVIEW_MATRIX);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        modelviewCurrent = mode == GL_MODELVIEW;
        for (int i = 0; i < 512; ++i) spectrumAllZero = spectrumAllZero && g_spectrum[i] == 0.0f;
        win32test::pressKey(window, VK_ESCAPE);
    });
    win32test::scriptDialogAnswers(kWindowedSilent);
    EXPECT_EQ(runWinMain(), 0);

    EXPECT_EQ(atStart, (std::array<GLint, 4>{0, 80, 640, 320})) << "from the settings size";
    // Worked: a width of 1000 gives a 2:1 band 500 high, centred in a client 300 high at y = (300
    // - 500) / 2 = -100.
    EXPECT_EQ(afterResize, (std::array<GLint, 4>{0, -100, 1000, 500})) << "cropped above and below";
    EXPECT_TRUE(matricesReset);
    EXPECT_TRUE(modelviewCurrent);
    EXPECT_TRUE(spectrumAllZero) << "no sound: never written";

    // F1's key-down is consumed; other keys and their characters get the default handling.
    bool f1Down = false, aDown = false, aChar = false, f1Up = false;
    for (const auto& [message, key] : defaults) {
        f1Down = f1Down || (message == WM_KEYDOWN && key == VK_F1);
        f1Up = f1Up || (message == WM_KEYUP && key == VK_F1);
        aDown = aDown || (message == WM_KEYDOWN && key == 'A');
        aChar = aChar || (message == WM_CHAR && key == 'a');
    }
    EXPECT_FALSE(f1Down);
    EXPECT_TRUE(f1Up);
    EXPECT_TRUE(aDown);
    EXPECT_TRUE(aChar);

    // Esc: the spectrum buffer freed, the window destroyed, the teardown run.
    EXPECT_GT(seen.renders, 0);
    EXPECT_TRUE(seen.destroyed);
    EXPECT_TRUE(seen.contextCurrentAtDestroy);
    // Compared after runWinMain has returned, so these describe the state Esc left behind.
    EXPECT_EQ(g_spectrum, nullptr);
    EXPECT_EQ(g_particleTexture, nullptr);
    EXPECT_EQ(g_hglrc, nullptr);
    EXPECT_EQ(win32test::currentTopWindow(), nullptr);
    EXPECT_TRUE(g_timeline.layers.empty());
}

TEST_F(EntryTest, RunsToThe315SecondEndByItself) {
    Observed seen;
    win32test::runAt(kStart, [&] { g_timeline.add(new ObservingEffect(&seen), 4, 0.0f, 400.0f); });
    win32test::scriptDialogAnswers(kWindowedSilent);
    EXPECT_EQ(runWinMain(), 0);

    // Frames are painted on the 20 ms ticks after the clock start; the first tick
    // after a frame more than 315 s in ends the demo.
    const float start = frameClock(kStart);
    // Steps over the 20 ms ticks from kStart to the first frame whose clock is more than 315 s
    // past the start; that frame is the last one painted.
    DWORD lastFrame = kStart;
    while (!(frameClock(lastFrame) - start > 315.0f)) lastFrame += 20;
    EXPECT_EQ(g_timeline.startTime, start);
    EXPECT_EQ(g_now, frameClock(lastFrame)) << "the last frame painted";
    EXPECT_EQ(GetTickCount(), lastFrame + 20) << "ended at the next tick";
    EXPECT_EQ(seen.lastLocal, frameClock(lastFrame) - start);
    // At least one render for each 20 ms tick between kStart and the last frame.
    EXPECT_GE(seen.renders, static_cast<int>((lastFrame - kStart) / 20));

    // The teardown: the timeline emptied while the context was current and
    // before the context went; no paint after it; the window is left standing.
    EXPECT_TRUE(seen.destroyed);
    EXPECT_TRUE(seen.contextCurrentAtDestroy);
    EXPECT_TRUE(seen.contextHandleAtDestroy);
    EXPECT_EQ(g_hglrc, nullptr);
    EXPECT_TRUE(g_timeline.layers.empty());
    EXPECT_NE(win32test::currentTopWindow(), nullptr);
    EXPECT_NE(g_spectrum, nullptr) << "shutdownDemo runs on Esc only";
    EXPECT_NE(g_particleTexture, nullptr) << "shutdownDemo runs on Esc only";
}

TEST_F(EntryTest, EscInFullScreenFreesTheBuffersAndEndsWithZero) {
    std::array<GLint, 4> band{};
    bool sawWindow = false;
    // At kStart + 100 the full-screen window is up; its viewport is read before Esc tears it down.
    win32test::runAt(kStart + 100, [&] {
        sawWindow = win32test::currentTopWindow() != nullptr;
        band = viewport();
        win32test::pressKey(win32test::currentTopWindow(), VK_ESCAPE);
    });
    win32test::scriptDialogAnswers({kIdMode800, kIdNoSound, IDOK});
    EXPECT_EQ(runWinMain(), 0);
    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(g_fullscreen, 1);
    // An 800x600 screen gives a 2:1 band 400 high at y = (600 - 400) / 2 = 100.
    EXPECT_EQ(band, (std::array<GLint, 4>{0, 100, 800, 400}));
    // The stored desktop size must match what the screen's device reports.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(g_desktopWidth, GetDeviceCaps(screen, HORZRES));
    EXPECT_EQ(g_desktopHeight, GetDeviceCaps(screen, VERTRES));
    int w = -1, h = -1;
    win32test::currentDisplayMode(&w, &h);
    EXPECT_EQ(w, 0) << "back to the desktop";
    EXPECT_EQ(g_spectrum, nullptr);
    EXPECT_EQ(g_particleTexture, nullptr);
    EXPECT_EQ(win32test::currentTopWindow(), nullptr);
}

TEST_F(EntryTest, TheDataArchiveGivesTheMarkedNamesOrOneBox) {
    // The names expected in markedNames when the archive opens; with no archive the list stays
    // empty.
    const std::vector<std::string> marked = {"vagg01.jpg",     "vagg02.jpg",     "vagg03.jpg",
                                             "highhusslutthimmel.jpg", "facegloss.jpg", "bodeygloss.jpg",
                                             "waspflighthimmel.jpg"};
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    // The same run twice in an empty temporary folder: first with no archive, then with one
    // holding a single three-byte member.
    for (bool withArchive : {false, true}) {
        resetProgram();
        win32test::setTickMode(win32test::TickMode::AutoAdvance);
        win32test::setTicks(kStart);
        // mkdtemp replaces the XXXXXX in place, so folder then holds the path that was made.
        char folder[] = "/tmp/zz-data-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string archive = std::string(folder) + "/scenes.dat";
        if (withArchive) {
            rarwriter::Member member;
            member.name = "scene.ksf";
            member.data = {1, 2, 3};
            ASSERT_TRUE(rarwriter::writeFile(archive, rarwriter::writeArchive({member}).archive));
        }
        // The data files are looked up relative to the working folder, which is the new folder
        // during the run.
        ASSERT_EQ(chdir(folder), 0);
        win32test::runAt(kStart + 100, [] { win32test::pressKey(win32test::currentTopWindow(), VK_ESCAPE); });
        win32test::scriptDialogAnswers(kWindowedSilent);
        EXPECT_EQ(runWinMain(), 0);
        // Returns to the original folder before anything else, so later tests do not run inside a
        // folder that is about to be removed.
        ASSERT_EQ(chdir(here), 0);
        std::remove(archive.c_str());
        rmdir(folder);

        int dataBoxes = 0;
        for (const auto& box : win32test::takeMessageBoxes()) {
            if (box.text != "Couldn't open data file!") continue;
            ++dataBoxes;
            EXPECT_EQ(box.caption, "Korvanel demo system error");
            EXPECT_EQ(box.type, MB_ICONERROR);
            EXPECT_FALSE(box.hadOwner);
        }
        EXPECT_EQ(dataBoxes, withArchive ? 0 : 1);
        EXPECT_EQ(g_textureManager.markedNames, withArchive ? marked : std::vector<std::string>{});
        // The loading screen's logo adds "tex1" for the rest of the run.
        EXPECT_EQ(g_textureManager.searchPaths, (std::vector<std::string>{"textures", "tex1"}));
    }
}

TEST_F(EntryTest, CloseBoxEndsWithZero) {
    win32test::runAt(kStart + 100, [] { win32test::clickCloseBox(win32test::currentTopWindow()); });
    win32test::scriptDialogAnswers(kWindowedSilent);
    EXPECT_EQ(runWinMain(), 0);
    EXPECT_EQ(win32test::currentTopWindow(), nullptr);
    EXPECT_EQ(g_hglrc, nullptr);
}

TEST(FrameClockTest, RoundsOnceFromDoublePrecision) {
    // clock = float(double(ticks) * double(0.001f)). At 16777217 ms the count is
    // no longer exact in a float, and rounding twice gives 16777.2168.
    const DWORD ticks[] = {0, 20, 1234567, 16777217, 86400007, 4000000001u, 0xFFFFFFFFu};
    for (DWORD t : ticks) {
        // The reference computation. It differs from float(ticks) * 0.001f once the tick count
        // cannot be stored exactly in a float.
        const float expected = static_cast<float>(static_cast<double>(t) * static_cast<double>(0.001f));
        EXPECT_EQ(frameClock(t), expected) << t;
    }
    EXPECT_EQ(frameClock(16777217), 16777.21875f);
    // float(86400007) is already 86400008, since floats near 2^26 are 8 apart, so converting first
    // would give a different product.
    EXPECT_EQ(frameClock(86400007), 86400.0078125f) << "not float(ticks) * 0.001f";
    // 3000000 * double(0.001f) is about 3000.000142. Floats near 3000 are 2^-12 = 0.000244140625
    // apart, and 3000.000244140625 is the nearer one; an exact 0.001 would give 3000.
    EXPECT_EQ(frameClock(3000000), 3000.000244140625f) << "the constant is the float 0.001";
}

TEST_F(EntryTest, PixelFormatFailuresShowABoxAndEndWithZero) {
    struct Case {
        bool available, settable;
        const char* text;
    };
    const Case cases[] = {
        {false, true, "Failed to find acceptable pixel format."},
        {true, false, "Failed to set pixel format."},
    };
    // Each case fails one step of the pixel format set-up; the box has the window as its owner,
    // and no context follows.
    for (const Case& c : cases) {
        resetProgram();
        win32test::setTickMode(win32test::TickMode::AutoAdvance);
        win32test::setPixelFormatAvailable(c.available);
        win32test::setPixelFormatSettable(c.settable);
        win32test::scriptDialogAnswers(kWindowedSilent);
        EXPECT_EQ(runWinMain(), 0) << c.text;
        const auto boxes = win32test::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.text;
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, "OpenGL application error");
        EXPECT_EQ(boxes[0].type, MB_ICONERROR);
        EXPECT_TRUE(boxes[0].hadOwner) << "owned by the window";
        EXPECT_EQ(g_hglrc, nullptr) << "no context was made";
    }
}

TEST_F(EntryTest, MissingMusicWithSoundOnEndsWithCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An empty folder, so the child finds no music/do_veziva.mp3.
    char folder[] = "/tmp/zz-nomusic-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // In the child the boxes go to standard error: no recording, no display.
    // In full screen: the mode change is undone on the way out too (what the
    // display holds at exit is written after the boxes).
    EXPECT_EXIT(
        {
            if (chdir(folder) != 0) std::exit(2);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            win32test::recordMessageBoxes(false);
            win32test::offerDisplayModes({{800, 600}});
            win32test::takeDisplayModeChanges();
            std::atexit(reportDisplayModes);
            win32test::scriptDialogAnswers({kIdMode800, IDOK});
            runWinMain();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1),
        "KVError: Error opening mp3 file: music/do_veziva.mp3\n(.|\n)*KVError: Error streaming music\n"
        "(.|\n)*mode change: 800x600\nmode change: desktop\ndisplay at exit: 0x0\n");
    // Removed by the parent after the child has ended.
    rmdir(folder);
}

TEST_F(EntryTest, EveryWayOutOfFullScreenPutsTheDesktopModeBack) {
    struct Case {
        const char* what;
        std::function<void()> arrange;    // before WinMain
        std::function<void(HWND)> leave;  // inside the loop; null: start-up ends first
        const char* box;                  // the one box shown, or null
        bool viaEsc;
    };
    // With leave null, the start-up failure itself ends the run before the loop, so no hook is
    // armed.
    const Case cases[] = {
        {"Esc", [] {}, [](HWND w) { win32test::pressKey(w, VK_ESCAPE); }, nullptr, true},
        {"close box", [] {}, [](HWND w) { win32test::clickCloseBox(w); }, nullptr, false},
        {"no pixel format", [] { win32test::setPixelFormatAvailable(false); }, nullptr,
         "Failed to find acceptable pixel format.", false},
        {"pixel format not set", [] { win32test::setPixelFormatSettable(false); }, nullptr,
         "Failed to set pixel format.", false},
        {"no OpenGL context", [] { win32test::setContextCreatable(false); }, nullptr,
         "Failed to create OpenGL context.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetProgram();
        win32test::setTickMode(win32test::TickMode::AutoAdvance);
        win32test::setTicks(kStart);
        win32test::offerDisplayModes({{800, 600}});
        // Sets up the failure, if any, before WinMain reads it.
        c.arrange();
        // Had start-up gone on into a loop that cannot end, the test ends it.
        win32test::runAt(kStart + 30000, [] {
            ADD_FAILURE() << "still running after 30 s";
            // Closing the window lets runWinMain return, so the checks below still run.
            win32test::clickCloseBox(win32test::currentTopWindow());
        });
        int duringW = -1, duringH = -1;
        if (c.leave) {
            win32test::runAt(kStart + 100, [&] {
                win32test::currentDisplayMode(&duringW, &duringH);
                c.leave(win32test::currentTopWindow());
            });
        }
        win32test::scriptDialogAnswers({kIdMode800, kIdNoSound, IDOK});
        EXPECT_EQ(runWinMain(), 0);

        // The first change is the 800x600 32-bit full-screen switch and the last restores the
        // stored desktop mode with flags 0; only the Esc path adds one change between them.
        const auto changes = win32test::takeDisplayModeChanges();
        ASSERT_GE(changes.size(), 2u);
        EXPECT_FALSE(changes.front().desktop);
        EXPECT_EQ(changes.front().width, 800);
        EXPECT_EQ(changes.front().height, 600);
        EXPECT_EQ(changes.front().bitsPerPixel, 32);
        EXPECT_EQ(changes.front().flags, CDS_FULLSCREEN);
        EXPECT_EQ(changes.front().result, DISP_CHANGE_SUCCESSFUL) << "the display offers the mode";
        // Whichever path the run took, the desktop mode must be the last change made.
        EXPECT_TRUE(changes.back().desktop) << "the stored desktop mode last";
        EXPECT_EQ(changes.back().flags, 0u);
        if (c.viaEsc) {
            // shutdownDemo's desktop size at 32 bits, then the teardown's restore.
            ASSERT_EQ(changes.size(), 3u);
            EXPECT_FALSE(changes[1].desktop);
            EXPECT_EQ(changes[1].width, g_desktopWidth);
            EXPECT_EQ(changes[1].height, g_desktopHeight);
            EXPECT_EQ(changes[1].bitsPerPixel, 32);
            EXPECT_EQ(changes[1].flags, 0u);
        } else {
            EXPECT_EQ(changes.size(), 2u);
        }
        if (c.leave) {
            EXPECT_EQ(duringW, 800) << "the mode was changed while the demo ran";
            EXPECT_EQ(duringH, 600);
        }
        int w = -1, h = -1;
        win32test::currentDisplayMode(&w, &h);
        EXPECT_EQ(w, 0) << "the desktop at the end";
        EXPECT_EQ(h, 0);

        const auto boxes = win32test::takeMessageBoxes();
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(boxes[0].caption, "OpenGL application error");
            EXPECT_EQ(boxes[0].type, MB_ICONERROR);
            EXPECT_TRUE(boxes[0].hadOwner) << "owned by the window";
            EXPECT_EQ(g_hglrc, nullptr);
        } else {
            // On the Esc and close-box paths, any boxes come from missing data and never from the
            // GL set-up.
            for (const auto& box : boxes) EXPECT_NE(box.caption, "OpenGL application error") << box.text;
        }
    }
}

TEST_F(EntryTest, FixedStartUpStateIsInPlaceWhenTheLoopStarts) {
    GLint frontFace = 0, shadeModel = 0, cullFace = 0, polygonMode[2] = {0, 0};
    GLfloat clear[4] = {-1, -1, -1, -1};
    bool rescaleNormal = false, depthTest = false, cull = false;
    // Read in the hook at kStart, before any frame of the script could change this state.
    win32test::runAt(kStart, [&] {
        glGetIntegerv(GL_FRONT_FACE, &frontFace);
        glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
        glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        rescaleNormal = glIsEnabled(GL_RESCALE_NORMAL) == GL_TRUE;
        depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
        cull = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
        win32test::pressKey(win32test::currentTopWindow(), VK_ESCAPE);
    });
    win32test::scriptDialogAnswers(kWindowedSilent);
    EXPECT_EQ(runWinMain(), 0);
    EXPECT_EQ(frontFace, GL_CW);
    EXPECT_TRUE(rescaleNormal);
    EXPECT_EQ(shadeModel, GL_SMOOTH);
    EXPECT_EQ(cullFace, GL_BACK);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    EXPECT_TRUE(depthTest);
    EXPECT_TRUE(cull);
    // An opaque black clear colour.
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[1], 0.0f);
    EXPECT_EQ(clear[2], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);
}

// The boxes of the entry's audio start-up among those shown (the missing
// pictures of the script show theirs too).
std::vector<win32test::MessageBoxRecord> audioBoxes(const std::vector<win32test::MessageBoxRecord>& all) {
    // Keeps only the boxes with the three audio texts, in the order they were shown.
    std::vector<win32test::MessageBoxRecord> audio;
    for (const auto& box : all) {
        if (box.text == "Can't initialize BASS digital sound system" ||
            box.text == "Error opening mp3 file: music/do_veziva.mp3" || box.text == "Error streaming music")
            audio.push_back(box);
    }
    return audio;
}

// Checks on every frame that the paint overwrote the whole spectrum buffer since
// the last frame (its own marks gone), then marks it again.
class SpectrumProbe : public Effect {
public:
    // After each render it writes -1 into all 512 values. The next render counts a frame as
    // overwritten only if every value is 0 or more again. The first frame is skipped because
    // nothing has been marked yet, so a full write on every frame gives frames - 1.
    int init() override { return 1; }
    int render(float) override {
        if (frames > 0) {
            bool overwritten = true;
            for (int i = 0; i < 512; ++i) overwritten = overwritten && g_spectrum[i] >= 0.0f;
            if (overwritten) ++framesOverwritten;
        }
        ++frames;
        for (int i = 0; i < 512; ++i) g_spectrum[i] = -1.0f;
        return 1;
    }
    int frames = 0;
    int framesOverwritten = 0;
};

TEST_F(EntryTest, WithSoundTheChosenDeviceAndTheMusicPlayAndAreFreedAtTheEnd) {
    struct Case {
        const char* what;
        std::vector<std::string> devices;
        // -1 leaves the device list at the row it opens with.
        int pick;  // the row picked in the dialog; -1: none picked
        bool noSound;
        int expectedDevice;
    };
    const Case cases[] = {
        {"third of three devices", {"First output", "Second output", "Third output"}, 2, false, 2},
        {"first device, as the dialog opens", {"Only output"}, -1, false, 0},
        {"no device listed", {}, -1, false, -1},
        {"no sound: the library is still started", {"First output", "Second output"}, 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetProgram();
        win32test::setTickMode(win32test::TickMode::AutoAdvance);
        win32test::setTicks(kStart);
        testdata::DataFolder folder;
        // An mp3 at the path the entry opens, so the stream can be created.
        std::filesystem::create_directories("music");
        const int rate = 44100;
        ASSERT_TRUE(testmp3::writeMp3("music/do_veziva.mp3", testmp3::sineWave(1000.0, 0.5, rate, 1, 2 * rate),
                                      rate, 1));
        basstest::fakeDevices(c.devices);
        basstest::recordCalls(true);
        // Discards calls recorded before this run.
        basstest::takeCalls();

        SpectrumProbe* probe = nullptr;
        win32test::runAt(kStart, [&] {
            g_timeline.clear();
            g_timeline.createLayers(5);
            probe = new SpectrumProbe();
            g_timeline.add(probe, 0, 0.0f, 1000.0f);
        });
        int frames = 0, overwritten = 0;
        win32test::runAt(kStart + 200, [&] {
            frames = probe->frames;
            overwritten = probe->framesOverwritten;
            win32test::pressKey(win32test::currentTopWindow(), VK_ESCAPE);
        });
        if (c.pick >= 0) win32test::scriptComboSelection(kIdDeviceList, c.pick);
        // The clicks: windowed, optionally no sound, then OK.
        std::vector<int> clicks = {kIdWindowed};
        if (c.noSound) clicks.push_back(kIdNoSound);
        clicks.push_back(IDOK);
        win32test::scriptDialogAnswers(clicks);
        EXPECT_EQ(runWinMain(), 0);
        EXPECT_TRUE(audioBoxes(win32test::takeMessageBoxes()).empty());
        EXPECT_EQ(win32test::lastDialog().controls.at(kIdDeviceList).rows, c.devices);

        // The calls after the dialog's listing, each with its first argument.
        std::vector<std::pair<std::string, int64_t>> calls;
        for (const auto& call : basstest::takeCalls()) {
            if (call.name != "BASS_GetDeviceDescription") calls.emplace_back(call.name, call.argument);
        }
        ASSERT_GE(calls.size(), 2u);
        // The device number passed to BASS_Init is the picked row: 2 for the third row, 0 for the
        // row the dialog opens with, and -1 when no device is listed.
        EXPECT_EQ(calls[0], std::make_pair(std::string("BASS_Init"), int64_t{c.expectedDevice}));
        if (c.noSound) {
            EXPECT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[1].first, "BASS_Start");
            EXPECT_EQ(g_spectrum, nullptr) << "freed on Esc";
            continue;
        }
        // Init, StreamCreateFile, Start and StreamPlay first, then the reads, then Stop,
        // StreamFree and Free, so the reads number calls.size() - 7.
        ASSERT_GE(calls.size(), 7u);
        const int64_t stream = calls[1].second;
        EXPECT_NE(stream, 0);
        EXPECT_EQ(calls[1].first, "BASS_StreamCreateFile");
        EXPECT_EQ(calls[2], std::make_pair(std::string("BASS_Start"), int64_t{0}));
        EXPECT_EQ(calls[3], std::make_pair(std::string("BASS_StreamPlay"), stream));
        // One spectrum read per frame, then the teardown.
        const size_t reads = calls.size() - 7;
        for (size_t i = 4; i < 4 + reads; ++i) {
            EXPECT_EQ(calls[i], std::make_pair(std::string("BASS_ChannelGetData"), stream)) << i;
        }
        EXPECT_EQ(static_cast<int>(reads), frames + 0) << "paints up to the Esc hook";
        const size_t end = calls.size();
        EXPECT_EQ(calls[end - 3], std::make_pair(std::string("BASS_Stop"), int64_t{0}));
        EXPECT_EQ(calls[end - 2], std::make_pair(std::string("BASS_StreamFree"), stream));
        EXPECT_EQ(calls[end - 1], std::make_pair(std::string("BASS_Free"), int64_t{0}));
        EXPECT_GT(frames, 5);
        // The probe's marks were gone on every frame after the first, so each paint wrote all 512
        // values.
        EXPECT_EQ(overwritten, frames - 1) << "every frame's paint wrote all 512 values";
        EXPECT_EQ(basstest::deviceRate(), 0) << "the library is shut down";
    }
}

TEST_F(EntryTest, AnAudioLibraryThatCannotStartShowsItsBoxAndTheDemoGoesOn) {
    testdata::DataFolder folder;
    std::filesystem::create_directories("music");
    const int rate = 44100;
    ASSERT_TRUE(testmp3::writeMp3("music/do_veziva.mp3", testmp3::sineWave(440.0, 0.5, rate, 1, rate), rate, 1));
    // Already open: the entry's BASS_Init fails.
    ASSERT_TRUE(BASS_Init(-1, 44100, 16, nullptr));
    bool played = false;
    win32test::runAt(kStart + 100, [&] {
        // A stream handle that is not 0 shows the entry went on to open and play the music despite
        // the failed init.
        played = g_musicStream != 0;
        win32test::pressKey(win32test::currentTopWindow(), VK_ESCAPE);
    });
    win32test::scriptDialogAnswers({kIdWindowed, IDOK});
    EXPECT_EQ(runWinMain(), 0);
    const auto boxes = audioBoxes(win32test::takeMessageBoxes());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can't initialize BASS digital sound system");
    EXPECT_EQ(boxes[0].caption, "KVError");
    EXPECT_EQ(boxes[0].type, MB_ICONERROR);
    EXPECT_FALSE(boxes[0].hadOwner);
    EXPECT_TRUE(played) << "start-up went on to the music";
}

}  // namespace
