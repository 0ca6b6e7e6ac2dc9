// The window procedure of class "OpenGL" and the frame clock: a 20 ms timer
// asks for a frame, each paint renders the timeline at the clock's time, and
// the demo ends on Esc, on the close command or 315 seconds into the timeline.
#pragma once

#include "platform/win32/win32.h"

constexpr UINT_PTR kFrameTimerId = 1;
constexpr UINT kFrameTimerPeriod = 20;  // ms
constexpr float kDemoLength = 315.0f;   // seconds of timeline time

// The frame clock at the last paintFrame, in seconds (0 before the first frame).
extern float g_now;

// The tick count in seconds: the count converted exactly, multiplied by the
// single-precision constant 0.001 in double precision, rounded once to float.
float frameClock(DWORD ticks);

LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// One frame: the spectrum, the clock, the timeline, the swap.
void paintFrame(HDC* dc);
// The Esc clean-up: particle texture, spectrum buffer, the desktop size.
void shutdownDemo();
// The centred 2:1 band of g_width x g_height, then resetMatrices.
void resizeViewport();
