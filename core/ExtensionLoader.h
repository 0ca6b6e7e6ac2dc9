// The OpenGL and WGL extension entry points the program may call, each in a
// global pointer named after it, fetched once with the context current.
// Callers never test a pointer: a missing entry point stays null.
#pragma once

#include "core/GlApi.h"
#include "core/ManagerBase.h"
#include "platform/win32/win32.h"

// HPBUFFERARB points to a struct that is never defined. A pbuffer handle can therefore be stored,
// passed and compared but not dereferenced, and it does not convert implicitly to other handle
// pointer types.
struct HPBUFFERARB__;
typedef HPBUFFERARB__* HPBUFFERARB;
// FLOAT is the float type that wglGetPixelFormatAttribfvARB and wglChoosePixelFormatARB take their
// floating attributes and values in, as named in the table below.
typedef float FLOAT;

// X(name, return type, parameters, required)
#define ZZ_EXTENSION_ENTRY_POINTS(X)                                                                    \
    X(glActiveTextureARB, void, (GLenum texture), 1)                                                    \
    X(glMultiTexCoord2fARB, void, (GLenum target, GLfloat s, GLfloat t), 1)                             \
    X(glMultiTexCoord2iARB, void, (GLenum target, GLint s, GLint t), 0)                                 \
    X(glMultiTexCoord3fARB, void, (GLenum target, GLfloat s, GLfloat t, GLfloat r), 0)                  \
    X(glMultiTexCoord3fvARB, void, (GLenum target, const GLfloat* v), 0)                                \
    X(glClientActiveTextureARB, void, (GLenum texture), 1)                                              \
    X(glLockArraysEXT, void, (GLint first, GLsizei count), 1)                                           \
    X(glUnlockArraysEXT, void, (void), 1)                                                               \
    X(glCombinerParameterfvNV, void, (GLenum pname, const GLfloat* params), 0)                          \
    X(glCombinerParameterivNV, void, (GLenum pname, const GLint* params), 0)                            \
    X(glCombinerParameterfNV, void, (GLenum pname, GLfloat param), 0)                                   \
    X(glCombinerParameteriNV, void, (GLenum pname, GLint param), 0)                                     \
    X(glCombinerInputNV, void,                                                                          \
      (GLenum stage, GLenum portion, GLenum variable, GLenum input, GLenum mapping,                     \
       GLenum componentUsage), 0)                                                                       \
    X(glCombinerOutputNV, void,                                                                         \
      (GLenum stage, GLenum portion, GLenum abOutput, GLenum cdOutput, GLenum sumOutput,                \
       GLenum scale, GLenum bias, GLboolean abDotProduct, GLboolean cdDotProduct,                       \
       GLboolean muxSum), 0)                                                                            \
    X(glFinalCombinerInputNV, void,                                                                     \
      (GLenum variable, GLenum input, GLenum mapping, GLenum componentUsage), 0)                        \
    X(glGetCombinerInputParameterfvNV, void,                                                            \
      (GLenum stage, GLenum portion, GLenum variable, GLenum pname, GLfloat* params), 0)                \
    X(glGetCombinerInputParameterivNV, void,                                                            \
      (GLenum stage, GLenum portion, GLenum variable, GLenum pname, GLint* params), 0)                  \
    X(glGetCombinerOutputParameterfvNV, void,                                                           \
      (GLenum stage, GLenum portion, GLenum pname, GLfloat* params), 0)                                 \
    X(glGetCombinerOutputParameterivNV, void,                                                           \
      (GLenum stage, GLenum portion, GLenum pname, GLint* params), 0)                                   \
    X(glGetFinalCombinerInputfvNV, void, (GLenum variable, GLenum pname, GLfloat* params), 0)           \
    X(glGetFinalCombinerInputivNV, void, (GLenum variable, GLenum pname, GLint* params), 0)             \
    X(wglSwapIntervalEXT, BOOL, (int interval), 1)                                                      \
    X(wglGetSwapIntervalEXT, int, (void), 1)                                                            \
    X(wglGetPixelFormatAttribivARB, BOOL,                                                               \
      (HDC dc, int pixelFormat, int layerPlane, UINT count, const int* attributes, int* values), 1)     \
    X(wglGetPixelFormatAttribfvARB, BOOL,                                                               \
      (HDC dc, int pixelFormat, int layerPlane, UINT count, const int* attributes, FLOAT* values), 1)   \
    X(wglChoosePixelFormatARB, BOOL,                                                                    \
      (HDC dc, const int* intAttributes, const FLOAT* floatAttributes, UINT maxFormats, int* formats,   \
       UINT* formatCount), 1)                                                                           \
    X(wglCreatePbufferARB, HPBUFFERARB,                                                                 \
      (HDC dc, int pixelFormat, int width, int height, const int* attributes), 1)                       \
    X(wglGetPbufferDCARB, HDC, (HPBUFFERARB pbuffer), 1)                                                \
    X(wglReleasePbufferDCARB, int, (HPBUFFERARB pbuffer, HDC dc), 1)                                    \
    X(wglDestroyPbufferARB, BOOL, (HPBUFFERARB pbuffer), 1)                                             \
    X(wglQueryPbufferARB, BOOL, (HPBUFFERARB pbuffer, int attribute, int* value), 1)

// The pointers keep the entry points' names in C++, but their link names carry
// a prefix: the system GL library exports functions under the same names.
#define ZZ_DECLARE_ENTRY_POINT(name, ret, params, required)  \
    typedef ret(GLAPIENTRY* PFN_##name) params;              \
    extern PFN_##name name __asm__("zz_ext_" #name);
// For each table entry this declares a pointer type PFN_<name>, with the entry's return type and
// parameters, and an extern pointer of that type. The required flag plays no part here. Because of
// the separate link name, a call through a pointer reaches only what load stored, never a library
// export of the same name. ExtensionLoader.cpp defines every pointer as null, and it stays null
// until load runs with a context current.
ZZ_EXTENSION_ENTRY_POINTS(ZZ_DECLARE_ENTRY_POINT)
#undef ZZ_DECLARE_ENTRY_POINT

class ExtensionLoader : public ManagerBase {
public:
    // init passes load's result on. It is 0 when any required entry point is missing, yet every
    // pointer that was found is still stored and the optional ones may be null either way.
    int init() override { return load(); }
    // refresh fetches nothing. The pointers stay as the last load left them, so fetching again
    // means calling init or load directly.
    int refresh() override { return 1; }

    // Fetches all 31 entry points in table order; 1 when the 15 required ones
    // are all there, else 0.
    int load();

    // This stays null until load runs, and it is null again if glGetString fails. Nothing in the
    // loader reads it; it is only stored for whoever wants the space-separated extension names.
    const GLubyte* extensions = nullptr;  // glGetString(GL_EXTENSIONS); owned by OpenGL
};

// core/Globals.cpp defines this with rank kExtensionLoaderOrder. It is built after g_timeline and
// before the texture manager, and destroyed in the reverse order. Construction fetches nothing;
// only init or load do.
extern ExtensionLoader g_extensionLoader;
