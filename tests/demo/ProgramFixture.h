// Runs the program's entry in-process on the win32 stand-in: the runtime's
// globals back at their start values, message boxes recorded, the tick source
// in virtual time, and the program's own resources in the module.
#pragma once

#include <gtest/gtest.h>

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

    static void resetProgram() {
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
};
