// The whole-show driver. The show's clock starts at startTick (virtual time
// stands still while the show loads), and the first frame comes with the
// frame timer's first tick, 20 ms later. After each show frame the swap hook
// moves the virtual clock to the next point startTick + round(k * 1000 /
// framesPerSecond) after it, where the frame timer (every 20 ms, firing once
// however late) is already due.
#include "tools/headless/ShowPlayer.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/DemoGlobals.h"
#include "core/Timeline.h"
#include "demo/DemoSettings.h"
#include "demo/Resources.h"
#include "demo/WinMain.h"
#include "demo/WindowProc.h"
#include "platform/bass/bass.h"
#include "platform/win32/module.h"
#include "resources/TextureManager.h"

namespace showplayer {
namespace {

bool modeButton(int width, int height, int* id) {
    if (width == 640 && height == 480) *id = kIdWindowed;
    else if (width == 800 && height == 600) *id = kIdMode800;
    else if (width == 1024 && height == 768) *id = kIdMode1024;
    else return false;
    return true;
}

}  // namespace

void resetProgram() {
    win32test::reset();
    g_timeline.clear();
    g_timeline.startTime = 0.0f;
    g_timeline.running = 0;
    g_desktopWidth = g_desktopHeight = 0;
    g_width = 640;
    g_height = 480;
    g_noSound = g_fullscreen = g_quitRequested = 0;
    g_hdc = nullptr;
    g_hglrc = nullptr;
    g_musicStream = 0;
    delete[] g_spectrum;
    g_spectrum = nullptr;
    g_now = 0.0f;
    g_textureManager.markedNames.clear();
    g_textureManager.searchPaths.clear();
}

bool playShow(const ShowOptions& options, const FrameFunction& onFrame, ShowResult* result, std::string* error) {
    int mode = 0;
    if (!modeButton(options.width, options.height, &mode)) {
        *error = "no setting gives a client of " + std::to_string(options.width) + " x " +
                 std::to_string(options.height);
        return false;
    }
    if (options.framesPerSecond < 1 || options.framesPerSecond > 50) {
        *error = "frames per second must be 1 to 50";
        return false;
    }
    char here[PATH_MAX];
    if (!getcwd(here, sizeof(here))) {
        *error = "no working directory";
        return false;
    }
    if (chdir(options.dataFolder.c_str()) != 0) {
        *error = "cannot enter " + options.dataFolder;
        return false;
    }

    resetProgram();
    win32test::recordMessageBoxes(true);
    win32test::takeMessageBoxes();
    win32test::setTickMode(win32test::TickMode::AutoAdvance);
    win32test::setTicks(options.startTick);

    ShowResult out;
    bool leaving = false;
    long long step = 1;  // the next grid point of the show clock to paint at
    win32test::onSwapBuffers([&] {
        // The loading screen swaps before the timeline runs; only show frames count.
        if (!g_timeline.running || leaving) return;
        const ShowFrame frame{out.frames, g_now - g_timeline.startTime};
        ++out.frames;
        if (onFrame && !onFrame(frame)) {
            leaving = true;
            win32test::pressKey(win32test::currentTopWindow(), VK_ESCAPE);
            return;
        }
        const DWORD now = GetTickCount();
        DWORD next = now;
        while (static_cast<int32_t>(next - now) <= 0) {
            next = options.startTick + static_cast<DWORD>(std::llround(step * 1000.0 / options.framesPerSecond));
            ++step;
        }
        win32test::setTicks(next);
    });

    std::vector<int> answers = {mode};
    if (!options.sound) answers.push_back(kIdNoSound);
    answers.push_back(IDOK);
    win32test::scriptDialogAnswers(answers);
    char commandLine[] = "";
    out.exitCode = WinMain(win32::moduleInstance(g_programResources, g_programResourceCount), nullptr, commandLine,
                           SW_SHOWDEFAULT);
    out.messageBoxes = win32test::takeMessageBoxes();

    resetProgram();
    BASS_Free();  // the library stays initialised after a run without sound
    win32test::recordMessageBoxes(false);
    const bool back = chdir(here) == 0;
    *result = std::move(out);
    if (!back) *error = "cannot return to " + std::string(here);
    return back;
}

}  // namespace showplayer
