// Draws the 640 x 480 texel corner of the bound 1024 x 512 texture over the
// whole screen. Not an effect: a helper for whoever has such a texture bound.
#pragma once

class ScreenQuad {
public:
    virtual ~ScreenQuad() = default;

    // Saves and restores the matrix of the mode current at entry; GL_MODELVIEW
    // is current on leaving. Returns 1.
    int draw(float alpha);
    // Projection 0..640 x 0..480, modelview identity, nothing pushed. Returns 1.
    int setOrtho();
};
