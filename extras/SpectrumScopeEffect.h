// The music spectrum of this frame and of the previous one as two rows of faint
// points, in a 1024 x 512 orthographic space.
#pragma once

#include "core/Effect.h"

class DepthState;

class SpectrumScopeEffect : public Effect {
public:
    explicit SpectrumScopeEffect(int unused);
    SpectrumScopeEffect(const SpectrumScopeEffect&) = delete;
    SpectrumScopeEffect& operator=(const SpectrumScopeEffect&) = delete;
    ~SpectrumScopeEffect() override;

    int init() override;
    int render(float t) override;
    void drawPoints();

    DepthState* depthState;
    float* history;  // 512 magnitudes of the previous frame; silence before the first
};
