// The window's picture as every floor sees it: the centred 2:1 letter-box band,
// the matrices reset to identity, the buffer swap and the display mode.
#pragma once

#include "platform/win32/win32.h"

// glViewport of the centred 2:1 band of g_width x g_height (integer arithmetic,
// divisions truncating toward zero).
void setLetterBoxViewport();
// Projection and modelview set to identity; the modelview stays current.
void resetMatrices();
// glFlush, then SwapBuffers.
void swapBuffers(HDC* dc);
// ChangeDisplaySettingsA with a mode of this size and depth.
LONG setDisplayMode(int width, int height, int bitsPerPixel, DWORD flags);
