// Runs the program's entry in-process on the win32 stand-in: the runtime's
// globals back at their start values, message boxes recorded, the tick source
// in virtual time, and the program's own resources in the module.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "core/DemoGlobals.h"
#include "core/Timeline.h"
#include "demo/Resources.h"
#include "demo/WinMain.h"
#include "demo/WindowProc.h"
#include "platform/bass/bass.h"
#include "platform/bass/testcontrol.h"
#include "platform/win32/module.h"
#include "platform/win32/testcontrol.h"
#include "resources/TextureManager.h"
#include "tools/headless/ShowPlayer.h"

class ProgramTest : public ::testing::Test {
protected:
    static constexpr DWORD kStart = 16777217;  // ms: 4.7 hours, where float seconds round

    void SetUp() override {
        resetProgram();
        win32test::recordMessageBoxes(true);
        win32test::takeMessageBoxes();
        win32test::setTickMode(win32test::TickMode::AutoAdvance);
        win32test::setTicks(kStart);
    }
    void TearDown() override {
        resetProgram();
        BASS_Free();  // the library stays initialised after a run without sound
        basstest::recordCalls(false);
        basstest::useSystemDevices();
        win32test::recordMessageBoxes(false);
    }

    HINSTANCE instance() const { return win32::moduleInstance(g_programResources, g_programResourceCount); }

    int runWinMain() {
        char commandLine[] = "";
        return WinMain(instance(), nullptr, commandLine, SW_SHOWDEFAULT);
    }

    static void resetProgram() { showplayer::resetProgram(); }

    // For a death test's child as it ends: every display mode change since the
    // last call, then what the display holds, on standard error.
    static void reportDisplayModes() {
        for (const auto& c : win32test::takeDisplayModeChanges()) {
            if (c.desktop) {
                std::fprintf(stderr, "mode change: desktop\n");
            } else {
                std::fprintf(stderr, "mode change: %dx%d\n", c.width, c.height);
            }
        }
        int w = -1, h = -1;
        win32test::currentDisplayMode(&w, &h);
        std::fprintf(stderr, "display at exit: %dx%d\n", w, h);
    }
};
