// Definitions of the runtime's state, with its initial values.
#include "core/DemoGlobals.h"

int g_desktopWidth = 0;
int g_desktopHeight = 0;
int g_width = 640;
int g_height = 480;
uint8_t g_noSound = 0;
uint8_t g_fullscreen = 0;
uint8_t g_quitRequested = 0;
HDC g_hdc = nullptr;
HGLRC g_hglrc = nullptr;
DWORD g_musicStream = 0;
NoiseTexture* g_particleTexture = nullptr;
float* g_spectrum = nullptr;
