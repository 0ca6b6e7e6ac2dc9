// Set-up steps the effects share: the two depth states they request through
// the render-state cache, and the orthographic space the 2D layers draw in.
#pragma once

#include "core/RenderStateCache.h"

// Depth test with GL_LESS and culling of back faces on, fog off: what an
// effect that draws a scene asks for.
void setSceneDepthState(DepthState* state);
// Depth test and culling off (GL_LESS and GL_BACK kept for a later request
// that turns them on), fog off: what a 2D layer that owns a DepthState asks for.
void setScreenDepthState(DepthState* state);

// Saves the projection and modelview matrices and sets glOrtho(0, width, 0,
// height, -1, 1) with an identity modelview; GL_MODELVIEW is current afterwards.
void pushScreenSpace(double width, double height);
// Restores the matrices pushScreenSpace saved; GL_PROJECTION is current afterwards.
void popScreenSpace();
