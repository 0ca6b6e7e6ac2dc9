// The interface of everything the demo plays: every 2D effect and every scene part.
// The runtime drives an effect only through these operations.
#pragma once

class Effect {
public:
    // Frees everything the effect owns; called when its timeline layer is destroyed.
    virtual ~Effect() = default;
    // One-time set-up (textures, render-state records). Returns 1; nobody tests it.
    virtual int init() = 0;
    // Draws the effect localTime seconds after its entry's start. Returns 1.
    virtual int render(float localTime) = 0;
    // Returns 1; nothing calls it.
    virtual int reserved() { return 1; }
    // Frees owned resources early, leaving the destructor nothing to do. Returns 1.
    virtual int release() { return 1; }
};
