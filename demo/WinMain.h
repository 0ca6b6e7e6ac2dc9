// The program's entry and its start-up: settings dialog, window, pixel format
// and OpenGL context, start-up loading, audio, the timeline, the message loop.
#pragma once

#include "platform/win32/win32.h"

// The process exit code: 0 after Quit in the settings dialog or when no pixel
// format can be set or no OpenGL context made, else the WM_QUIT code (0). The
// command line is not read. Every way out leaves the desktop's display mode.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
// The start-up loading, with the OpenGL context current.
void loadDemoData();
// 1 when the pixel format is set, else 0 after an error box.
int setupPixelFormat(HDC dc);
// The data archive's end-of-loading hook; returns 1.
int onLoadingDone();
