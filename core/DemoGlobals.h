// The runtime's state, shared by the entry, the window procedure and the
// diagnostics. Read and written on the GUI thread only.
#pragma once

#include <cstdint>

#include "platform/win32/win32.h"

class NoiseTexture;

extern int g_desktopWidth;   // screen size at start, pixels
extern int g_desktopHeight;
extern int g_width;          // size the letter-box viewport is computed from
extern int g_height;
extern uint8_t g_noSound;    // "No sound": no stream, no spectrum, no playback
extern uint8_t g_fullscreen; // 1 when the display mode was changed
extern uint8_t g_quitRequested;  // the settings dialog was left without starting
extern HDC g_hdc;
extern HGLRC g_hglrc;        // null until the context exists
extern DWORD g_musicStream;  // 0 when no stream was opened
extern NoiseTexture* g_particleTexture;  // the shared 32 x 32 particle texture
extern float* g_spectrum;    // 512 magnitudes, rewritten every frame
