// Set-up steps the effects share.
#include "core/DrawSetup.h"

#include "core/GlApi.h"

// These are the same values as a default-constructed DepthState, so a scene request matches the
// cache's defaults.
void setSceneDepthState(DepthState* state) {
    state->depthTest = 1;
    state->depthFunc = GL_LESS;
    state->cullFace = 1;
    state->cullMode = GL_BACK;
    state->fog = 0;
}

void setScreenDepthState(DepthState* state) {
    state->depthTest = 0;
    state->depthFunc = GL_LESS;
    state->cullFace = 0;
    state->cullMode = GL_BACK;
    state->fog = 0;
}

// Pair it with popScreenSpace while GL_MODELVIEW is still current. popScreenSpace pops the current
// matrix first and only then switches to the projection.
void pushScreenSpace(double width, double height) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void popScreenSpace() {
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}
