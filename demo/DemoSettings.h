// The settings dialog: the record it fills and its dialog procedure.
#pragma once

#include <cstdint>

#include "platform/win32/win32.h"

// The user's choices; every run starts from these defaults.
struct DemoSettings {
    int32_t width = 1024;     // display width, pixels
    int32_t height = 768;     // display height, pixels
    uint8_t windowed = 0;     // 1: a 640 x 480 window, the display mode unchanged
    uint8_t noSound = 0;      // 1: no music, no spectrum
    int32_t device = -1;      // audio device number for BASS_Init
    uint8_t reserved = 0;     // copied with the record; nothing reads it
};

// Control ids of dialog 101.
constexpr int kIdMode640 = 1000;
constexpr int kIdMode800 = 1001;
constexpr int kIdMode1024 = 1002;
constexpr int kIdWindowed = 1003;
constexpr int kIdNoSound = 1004;
constexpr int kIdDeviceList = 1005;

// lParam of WM_INITDIALOG is the caller's DemoSettings. Start copies the
// dialog's working copy into it; Quit leaves it untouched and sets
// g_quitRequested.
INT_PTR settingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
