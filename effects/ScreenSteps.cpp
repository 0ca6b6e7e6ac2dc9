// Shared steps of the 2D screen effects.
#include "effects/ScreenSteps.h"

#include "core/ExtensionLoader.h"

namespace screensteps {

// Leaves GL_MODELVIEW current, so later matrix calls by the caller act on the modelview. Both
// matrices are reset, not pushed, so whatever they held before is lost.
void ortho640() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 0, 480, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void unitOneOff() {
    // Without multitexture there is no second unit to turn off.
    if (!glActiveTextureARB) return;
    // Switching back to unit 0 matters because later glBindTexture and glEnable calls act on
    // whichever unit is active.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

// Blending is not touched, so the caller picks the blend mode. Texture generation is turned off so
// that texturedQuad's own coordinates are the ones used.
void texturedSetup(GLuint id) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, id);
}

// Undoes texturedSetup only in part: GL_TEXTURE_2D stays enabled and the texture stays bound.
void restore() {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
}

// With x0 < x1 and y0 < y1 the corners run counter-clockwise, so the quad faces front under the
// default winding and survives back-face culling.
void texturedQuad(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(x0, y0, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(x1, y0, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(x1, y1, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(x0, y1, 0.0f);
    glEnd();
}

}  // namespace screensteps
