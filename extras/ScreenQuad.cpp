// The screen quad: texture region 0.625 x 0.9375 (640 x 480 of 1024 x 512),
// its top row at the top of the screen.
#include "extras/ScreenQuad.h"

#include "core/GlApi.h"
#include "extras/ValueEffect.h"

int ScreenQuad::setOrtho() {
    setOrtho640x480();
    return 1;
}

int ScreenQuad::draw(float alpha) {
    // The matrix saved is the one of the mode current at entry, and it is popped
    // from that same stack: popping GL_MODELVIEW instead would grow the other
    // stack by one on every call until it overflows.
    GLint entryMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &entryMode);
    glPushMatrix();
    setOrtho();
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColor4f(1, 1, 1, alpha);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0.9375f);
    glVertex2f(0, 0);
    glTexCoord2f(0.625f, 0.9375f);
    glVertex2f(640, 0);
    glTexCoord2f(0.625f, 0);
    glVertex2f(640, 480);
    glTexCoord2f(0, 0);
    glVertex2f(0, 480);
    glEnd();
    glColor4f(1, 1, 1, 1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glMatrixMode(static_cast<GLenum>(entryMode));
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return 1;
}
