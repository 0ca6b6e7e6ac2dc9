/*
 * Keeps a list of calls to six GL functions made between start and stop. While recording is on,
 * each wrapper records the call's name and arguments, then forwards to the real function. GL state
 * therefore changes as usual, and the list is in call order.
 */
#include "tests/core/GlCallRecorder.h"

extern "C" {
void __real_glEnable(GLenum cap);
void __real_glDisable(GLenum cap);
void __real_glCullFace(GLenum mode);
void __real_glDepthFunc(GLenum func);
void __real_glTexCoord2f(GLfloat s, GLfloat t);
void __real_glVertex2f(GLfloat x, GLfloat y);
}

namespace glrec {
namespace {
// Shared by all six wrappers; calls outside start and stop leave no record.
bool g_on = false;
std::vector<Call> g_calls;
}  // namespace

void start() {
    g_calls.clear();
    g_on = true;
}

std::vector<Call> stop() {
    g_on = false;
    std::vector<Call> out;
    // Swapping hands the record out without a copy and leaves it empty for the next start.
    out.swap(g_calls);
    return out;
}

Call enumCall(const char* name, GLenum value) {
    Call c;
    c.name = name;
    c.value = value;
    return c;
}

static void recordEnum(const char* name, GLenum value) {
    if (g_on) g_calls.push_back(enumCall(name, value));
}

static void recordFloats(const char* name, float x, float y) {
    if (!g_on) return;
    Call c;
    c.name = name;
    c.x = x;
    c.y = y;
    g_calls.push_back(c);
}

}  // namespace glrec

extern "C" {
void __wrap_glEnable(GLenum cap) { glrec::recordEnum("glEnable", cap); __real_glEnable(cap); }
void __wrap_glDisable(GLenum cap) { glrec::recordEnum("glDisable", cap); __real_glDisable(cap); }
void __wrap_glCullFace(GLenum mode) { glrec::recordEnum("glCullFace", mode); __real_glCullFace(mode); }
void __wrap_glDepthFunc(GLenum func) { glrec::recordEnum("glDepthFunc", func); __real_glDepthFunc(func); }
void __wrap_glTexCoord2f(GLfloat s, GLfloat t) { glrec::recordFloats("glTexCoord2f", s, t); __real_glTexCoord2f(s, t); }
void __wrap_glVertex2f(GLfloat x, GLfloat y) { glrec::recordFloats("glVertex2f", x, y); __real_glVertex2f(x, y); }
}
