// The render-state cache.
#include "core/RenderStateCache.h"

#include <cstddef>

// Both vectors must hold units 0 and 1, because applyDefaultUnits indexes [0] and [1] without a
// check.
RenderStateCache::RenderStateCache() {
    currentUnits.push_back(new TextureUnitState(GL_TEXTURE0_ARB));
    defaultUnits.push_back(new TextureUnitState(GL_TEXTURE0_ARB));
    currentUnits.push_back(new TextureUnitState(GL_TEXTURE1_ARB));
    defaultUnits.push_back(new TextureUnitState(GL_TEXTURE1_ARB));
}

// Units are deleted pairwise by defaultUnits' index. The bound check stops a shorter currentUnits
// from being read past its end.
RenderStateCache::~RenderStateCache() {
    for (size_t i = 0; i < defaultUnits.size(); ++i) {
        delete defaultUnits[i];
        if (i < currentUnits.size()) delete currentUnits[i];
    }
    defaultUnits.clear();
    currentUnits.clear();
}

void RenderStateCache::applyDepthState(DepthState* requested) {
    if (requested->cullFace != 0) {
        if (current.cullFace == 0) {
            glEnable(GL_CULL_FACE);
            current.cullFace = 1;
        }
        // glCullFace is sent even when culling was already on, so a change of culled face alone
        // takes effect. current.cullMode is left as it was.
        glCullFace(requested->cullMode);
    } else if (current.cullFace != 0) {
        glDisable(GL_CULL_FACE);
        current.cullFace = 0;
    }

    if (requested->depthTest != 0) {
        if (current.depthTest == 0) {
            glEnable(GL_DEPTH_TEST);
            current.depthTest = 1;
        }
        glDepthFunc(requested->depthFunc);
    } else if (current.depthTest != 0) {
        glDisable(GL_DEPTH_TEST);
        current.depthTest = 0;
    }

    if (requested->fog != 0) {
        if (current.fog == 0) {
            glEnable(GL_FOG);
            current.fog = 1;
        }
    } else if (current.fog != 0) {
        glDisable(GL_FOG);
        current.fog = 0;
    }
}

// init uses this when nothing is known of OpenGL's state. Every switch is sent unconditionally, so
// OpenGL and current agree afterwards, whatever they held before.
void RenderStateCache::forceDepthState() {
    if (defaults.cullFace != 0) glEnable(GL_CULL_FACE); else glDisable(GL_CULL_FACE);
    current.cullFace = defaults.cullFace != 0 ? 1 : 0;
    glCullFace(defaults.cullMode);
    current.cullMode = defaults.cullMode;
    if (defaults.depthTest != 0) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
    current.depthTest = defaults.depthTest != 0 ? 1 : 0;
    glDepthFunc(defaults.depthFunc);
    current.depthFunc = defaults.depthFunc;
    if (defaults.fog != 0) glEnable(GL_FOG); else glDisable(GL_FOG);
    current.fog = defaults.fog != 0 ? 1 : 0;
}

int RenderStateCache::forceAll() {
    forceDepthState();
    applyDefaultUnits();
    return 1;
}

// This is the refresh path. Only switches whose belief differs from defaults are touched, so a
// direct glEnable elsewhere stays in force while current still records it as off.
int RenderStateCache::applyAll() {
    applyDepthState(&defaults);
    applyDefaultUnits();
    return 1;
}

void RenderStateCache::applyDefaultUnits() {
    applyTextureUnit(defaultUnits[0]);
    applyTextureUnit(defaultUnits[1]);
}

// The pointer is ignored, so applyDefaultUnits and both forceAll and applyAll change no texture
// state.
void RenderStateCache::applyTextureUnit(TextureUnitState*) {}
