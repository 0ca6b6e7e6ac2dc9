// The scene's material list and its cached render state.
#include "scene/MaterialLibrary.h"

#include <strings.h>

// The cache starts at the defaults, the same values that init later forces on OpenGL.
MaterialLibrary::MaterialLibrary() { cachedState.setDefaults(); }

MaterialLibrary::~MaterialLibrary() {
    for (Material* m : materials) delete m;
    materials.clear();
}

int MaterialLibrary::add(Material* material) {
    // A null material is ignored but still reports 1.
    if (!material) return 1;
    // load runs once, here, so a material's textures are made when it joins the scene rather than
    // at its first draw.
    material->load();
    materials.push_back(material);
    return 1;
}

void MaterialLibrary::update(float seconds) {
    // Each material gets the address of this copy of seconds; a noise texture uses it as the z of
    // its turbulence.
    for (Material* m : materials) m->update(&seconds);
}

Material* MaterialLibrary::findByName(const char* name) const {
    if (!name) return nullptr;
    for (Material* m : materials)
        if (m->name && strcasecmp(m->name, name) == 0) return m;
    return nullptr;
}

namespace {

void setEnabled(GLenum cap, int on) {
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

}  // namespace

void MaterialLibrary::applyState(const MaterialRenderState* requested) {
    if (!requested) return;
    MaterialRenderState& c = cachedState;
    const MaterialRenderState& r = *requested;
    // Each piece is sent only when it differs, and the cache is updated as it goes. State changed
    // by OpenGL calls made elsewhere leaves the cache stale.
    if (r.blend != c.blend) {
        c.blend = r.blend;
        setEnabled(GL_BLEND, c.blend);
    }
    if (r.blendSrc != c.blendSrc || r.blendDst != c.blendDst) {
        c.blendSrc = r.blendSrc;
        c.blendDst = r.blendDst;
        glBlendFunc(c.blendSrc, c.blendDst);
    }
    // Generation is compared only while texturing is requested; switching texturing off leaves the
    // generation flags and mode as they are.
    if (r.texture2D) {
        if (!c.texture2D) {
            c.texture2D = r.texture2D;
            glEnable(GL_TEXTURE_2D);
        }
        // S, then T. A coordinate switched off here skips its generation mode;
        // the mode is one cached value for both, so a mode sent for S is not sent
        // again for T.
        bool sendMode = true;
        // Trace: cache S 1, T 1, mode A; request S 0, T 1, mode B. S is disabled and its mode is
        // skipped, then mode B is sent for T and cached.
        if (r.texGenS != c.texGenS) {
            c.texGenS = r.texGenS;
            if (!c.texGenS) {
                glDisable(GL_TEXTURE_GEN_S);
                sendMode = false;
            } else {
                glEnable(GL_TEXTURE_GEN_S);
            }
        }
        if (sendMode && r.texGenMode != c.texGenMode) {
            c.texGenMode = r.texGenMode;
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, static_cast<GLint>(c.texGenMode));
        }
        sendMode = true;
        if (r.texGenT != c.texGenT) {
            c.texGenT = r.texGenT;
            if (!c.texGenT) {
                glDisable(GL_TEXTURE_GEN_T);
                sendMode = false;
            } else {
                glEnable(GL_TEXTURE_GEN_T);
            }
        }
        if (sendMode && r.texGenMode != c.texGenMode) {
            c.texGenMode = r.texGenMode;
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, static_cast<GLint>(c.texGenMode));
        }
    } else if (c.texture2D) {
        c.texture2D = 0;
        glDisable(GL_TEXTURE_2D);
    }
    // The depth func is compared only while the depth test is requested. Culling, env mode, shade
    // model and texture id are never compared here.
    if (r.depthTest) {
        if (!c.depthTest) {
            c.depthTest = r.depthTest;
            glEnable(GL_DEPTH_TEST);
        }
        if (r.depthFunc != c.depthFunc) {
            c.depthFunc = r.depthFunc;
            glDepthFunc(c.depthFunc);
        }
    } else if (c.depthTest) {
        c.depthTest = 0;
        glDisable(GL_DEPTH_TEST);
    }
}

int MaterialLibrary::init() {
    MaterialRenderState& c = cachedState;
    // Resets the cache, then sends every cached value unconditionally, so afterwards the cache and
    // OpenGL agree whatever came before.
    c.setDefaults();
    setEnabled(GL_BLEND, c.blend);
    setEnabled(GL_CULL_FACE, c.cullFace);
    setEnabled(GL_DEPTH_TEST, c.depthTest);
    setEnabled(GL_TEXTURE_2D, c.texture2D);
    setEnabled(GL_TEXTURE_GEN_S, c.texGenS);
    setEnabled(GL_TEXTURE_GEN_T, c.texGenT);
    glBlendFunc(c.blendSrc, c.blendDst);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, static_cast<GLint>(c.texGenMode));
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, static_cast<GLint>(c.texGenMode));
    glDepthFunc(c.depthFunc);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(c.envMode));
    glCullFace(c.cullMode);
    glShadeModel(c.shadeModel);
    return 1;
}

int MaterialLibrary::reservedWithResult(int /*value*/) { return 1; }
void MaterialLibrary::reservedWithArgument(int /*value*/) {}
void MaterialLibrary::reservedNoArgument() {}
