// The program's belief about three fixed-function switches (face culling, depth
// test, fog). A switch is changed only where a request differs from the belief;
// OpenGL itself is never asked, so direct glEnable/glDisable calls elsewhere
// make the two differ until a request changes them.
#pragma once

#include <vector>

#include "core/GlApi.h"
#include "core/ManagerBase.h"

class DepthState {
public:
    DepthState() = default;
    virtual ~DepthState() = default;

    int depthTest = 1;           // non-zero: depth test on
    GLenum depthFunc = GL_LESS;  // comparison while the test is on
    int cullFace = 1;            // non-zero: face culling on
    GLenum cullMode = GL_BACK;   // face culled while culling is on
    int fog = 0;                 // non-zero: fog on
};

// A texture-unit record kept beside the depth records. Nothing reads one and
// applying it does nothing; the unnamed fields only exist, with value 0.
class TextureUnitState {
public:
    TextureUnitState() = default;
    explicit TextureUnitState(GLenum unitName) : unit(unitName) {}
    virtual ~TextureUnitState() = default;

    GLenum unit = GL_TEXTURE0_ARB;
    int reserved0 = 0;
    int reserved1 = 0;
    int reserved2 = 0;
    int reserved3 = 0;
    int reserved4 = 0;
    int reserved5 = 0;
    GLenum blendSrc = GL_SRC_ALPHA;
    GLenum blendDst = GL_ONE_MINUS_SRC_ALPHA;
    GLenum envMode = GL_MODULATE;
    GLenum texGenMode = GL_REFLECTION_MAP_ARB;
    int reserved6 = 0;
};

class RenderStateCache : public ManagerBase {
public:
    RenderStateCache();
    RenderStateCache(const RenderStateCache&) = delete;
    RenderStateCache& operator=(const RenderStateCache&) = delete;
    ~RenderStateCache() override;

    int init() override { return forceAll(); }
    int refresh() override { return applyAll(); }

    // Culling, depth test, fog in this order; the culled face and the depth
    // function are issued on every request that has their feature on.
    void applyDepthState(DepthState* requested);
    // OpenGL and current set from defaults without comparing.
    void forceDepthState();
    // forceDepthState, then both default texture units; returns 1.
    int forceAll();
    // applyDepthState(defaults), then both default texture units; returns 1.
    int applyAll();
    void applyDefaultUnits();
    // Does nothing.
    void applyTextureUnit(TextureUnitState* unit);

    DepthState current;                           // what OpenGL is believed to have
    std::vector<TextureUnitState*> currentUnits;  // owned: units 0 and 1
    DepthState defaults;                          // never changed
    std::vector<TextureUnitState*> defaultUnits;  // owned: units 0 and 1
};

extern RenderStateCache g_renderStateCache;
