// The Win32 user-interface, GDI and WGL names that the program calls, as our own
// declarations over SDL2 and GTK 3. Only what the program uses is here; the
// values of constants are the ones the program's callers pass and compare.
#pragma once

#include <cstdint>

typedef int BOOL;
typedef unsigned int UINT;
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef int32_t LONG;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Opaque handles: each kind is its own pointer type, so they never mix.
struct HWND__;
typedef HWND__* HWND;
struct HDC__;
typedef HDC__* HDC;
struct HGLRC__;
typedef HGLRC__* HGLRC;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;

// An entry point handed out by wglGetProcAddress.
typedef void (*PROC)();

// Message boxes.
#define MB_OK 0x00000000u
#define MB_ICONERROR 0x00000010u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONINFORMATION 0x00000040u
#define IDOK 1
#define IDCANCEL 2

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Milliseconds since the start of the process (the demo's clock).
DWORD GetTickCount();

// WGL: the address of an entry point of the current OpenGL context, or null when
// the context does not offer it (its extension is not listed, or it is a WGL
// entry point, which has no meaning here).
PROC wglGetProcAddress(LPCSTR name);
