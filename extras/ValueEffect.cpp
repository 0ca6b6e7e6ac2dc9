// The value family's shared pieces.
#include "extras/ValueEffect.h"

#include "core/GlApi.h"

// The base strength ignores time; TexturedStripesEffect overrides this with a sine curve.
float ValueEffect::value(float) { return level; }

void setOrtho640x480() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 0, 480, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
