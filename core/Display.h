// The window's picture as every floor sees it: the centred 2:1 letter-box band,
// the matrices reset to identity, the buffer swap and the display mode.
#pragma once

#include "platform/win32/win32.h"

// glViewport of the centred 2:1 band of g_width x g_height (integer arithmetic,
// divisions truncating toward zero).
void setLetterBoxViewport();
// Projection and modelview set to identity; the modelview stays current.
void resetMatrices();
// glFlush, then SwapBuffers. The depth buffer is no longer known to be clear.
void swapBuffers(HDC* dc);

// Depth clears the frame cannot see are skipped. A clear is redundant while the
// depth buffer still holds the value of an earlier clear: since that clear only
// effects that declared they leave depth alone have run, the timeline has moved
// from one effect to the next at least once (so a caller that renders effects
// by hand always gets a real clear), no swap came between, and the clear value,
// the depth write mask and the scissor test are as they were.
// glClear(GL_DEPTH_BUFFER_BIT) unless it is redundant.
void clearDepthBuffer();
// Called by an effect that drew nothing with the depth test on (so wrote no
// depth) in this render, at its end.
void depthUntouched();
// Called by the timeline before each effect renders.
void nextEffectRenders();
// Forgets that the depth buffer is clear (a swap, or a frame begun by the
// timeline, since anything may have drawn between two frames).
void depthUnknown();
// ChangeDisplaySettingsA with a mode of this size and depth.
LONG setDisplayMode(int width, int height, int bitsPerPixel, DWORD flags);
