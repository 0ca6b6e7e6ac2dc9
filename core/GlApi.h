// The program's view of OpenGL 1.2 and GLU. The extension entry points of
// multitexture are our own global pointers (core/ExtensionLoader.h), so the
// system header's prototypes for them are kept out and their constants given here.
#pragma once

#ifdef GL_ARB_multitexture
#error "core/GlApi.h must be included before any other OpenGL header"
#endif
#define GL_ARB_multitexture 1
#include <GL/gl.h>
#include <GL/glu.h>

#ifndef GL_TEXTURE0_ARB
#define GL_TEXTURE0_ARB 0x84C0
#define GL_TEXTURE1_ARB 0x84C1
#define GL_TEXTURE2_ARB 0x84C2
#define GL_TEXTURE3_ARB 0x84C3
#define GL_ACTIVE_TEXTURE_ARB 0x84E0
#define GL_CLIENT_ACTIVE_TEXTURE_ARB 0x84E1
#define GL_MAX_TEXTURE_UNITS_ARB 0x84E2
#endif
