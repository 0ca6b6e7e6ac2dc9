// Debug text: a 16 x 8 glyph atlas drawn as one textured quad per character.
#include "core/DebugText.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/DemoGlobals.h"
#include "core/Display.h"

GLuint g_fontTexture = 0;

// Nothing is saved and restored here. The function leaves a fixed state behind, whatever the
// caller had before.
void drawText(int x, int y, float size, const char* format, ...) {
    char text[1024] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_fontTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    // setLetterBoxViewport narrows drawing to the band, while glOrtho maps the whole g_width x
    // g_height space onto it. At 640 x 480, 480 units fill 320 pixels, so text appears two thirds
    // as tall as size.
    glPushMatrix();
    setLetterBoxViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, g_width, 0.0, g_height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const float glyphWidth = size * 0.5f;
    // This turns the top-down y into OpenGL's bottom-up y. With g_height 480 and y 20, baseY is
    // 460.
    const float baseY = static_cast<float>(g_height - y);
    int px = x;
    for (const char* c = text; *c; ++c) {
        // Space maps to 0 and is not drawn, though the pen still advances. Bytes below 32 wrap
        // around to 224 and up. 'A' (65) gives 33.
        unsigned char code = static_cast<unsigned char>(static_cast<unsigned char>(*c) - 32);
        if (code != 0) {
            // Code 33 is column 1, row 2, so u = 0.0625 and v = 0.875 - 0.25 - 0.01 = 0.615. Row 0
            // is at the top of the texture.
            float u = static_cast<float>(code % 16) * 0.0625f;
            float v = 0.875f - static_cast<float>(code / 16) * 0.125f - 0.01f;
            float left = static_cast<float>(px);
            glBegin(GL_QUADS);
            glTexCoord2f(u, v);
            glVertex2f(left, baseY);
            glTexCoord2f(u + 0.0625f, v);
            glVertex2f(left + glyphWidth, baseY);
            glTexCoord2f(u + 0.0625f, v + 0.125f);
            glVertex2f(left + glyphWidth, baseY + size);
            glTexCoord2f(u, v + 0.125f);
            glVertex2f(left, baseY + size);
            glEnd();
        }
        // Rounding happens at each step, so size 16 advances exactly 7 pixels per character, not
        // 7.2. The 0.45 advance against the 0.5 width lets neighbouring quads overlap.
        px = static_cast<int>(std::lrintf(static_cast<float>(px) + size * 0.45f));
    }

    glPopMatrix();
    // After drawing, depth test and lighting are on and blending is off. Culling stays disabled
    // with GL_BACK chosen. g_renderStateCache's belief is not updated.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glPolygonMode(GL_FRONT, GL_FILL);
    glCullFace(GL_BACK);
}
