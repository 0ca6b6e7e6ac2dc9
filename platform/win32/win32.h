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
struct HICON__;
typedef HICON__* HICON;
typedef HICON HCURSOR;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HMENU__;
typedef HMENU__* HMENU;

// An entry point handed out by wglGetProcAddress.
typedef void (*PROC)();


typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

#define LOWORD(l) (static_cast<WORD>(static_cast<uintptr_t>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<uintptr_t>(l) >> 16) & 0xFFFF))
#define MAKELPARAM(lo, hi) (static_cast<LPARAM>(static_cast<DWORD>((static_cast<WORD>(lo)) | (static_cast<DWORD>(static_cast<WORD>(hi)) << 16))))
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// ---- Messages ------------------------------------------------------------------

#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113

#define BN_CLICKED 0

// Virtual-key codes of the keys the program and the stand-in name.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_F1 0x70

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;  // GetTickCount when the message was queued
    POINT pt;
};

// Removes the next message (posted, then input, then paint, then timer) and
// waits while there is none; 0 when it is WM_QUIT, else non-zero.
BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
// Queues WM_CHAR for a WM_KEYDOWN of a key that makes a character.
BOOL TranslateMessage(const MSG* msg);
// Calls the window procedure of msg->hwnd.
LRESULT DispatchMessageA(const MSG* msg);
// Calls the window procedure (or the dialog control) at once and returns its result.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Appends a message to the queue.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The next GetMessageA, once the posted messages are out, returns 0 with this code.
void PostQuitMessage(int exitCode);

// ---- Window classes and windows -------------------------------------------------

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_OWNDC 0x0020

#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_VSCROLL 0x00200000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_GROUP 0x00020000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_TABSTOP 0x00010000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10

#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// Non-zero (an atom) on success, 0 when the name is taken or missing.
WORD RegisterClassA(const WNDCLASSA* windowClass);
// An icon resource of the module (null instance: a system icon).
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
// The standard cursors (null instance) only.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);

// A top-level window of a registered class. A WS_POPUP window without a caption
// covers the screen in the mode set by ChangeDisplaySettingsA with
// CDS_FULLSCREEN; a WS_OVERLAPPEDWINDOW window is decorated and resizable, and
// its size is the outer size. WM_CREATE reaches the window procedure before this
// returns. Null on failure.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Shows (or hides) the window; the first show sends WM_SIZE with the client size.
BOOL ShowWindow(HWND window, int showCommand);
// Sends WM_PAINT at once when the window is invalid.
BOOL UpdateWindow(HWND window);
// Sends WM_DESTROY, then the window is gone.
BOOL DestroyWindow(HWND window);
// The default handling: WM_CLOSE destroys the window, WM_PAINT validates it;
// everything else returns 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Marks the whole client area for repainting; invalidations merge.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

// Validates the window; the device context is the window's own.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Shows (TRUE) or hides the cursor; returns the display counter.
int ShowCursor(BOOL show);

// ---- Device contexts, display modes ------------------------------------------------

#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12

// The window's own device context, or the screen's with no window.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// HORZRES, VERTRES: the size of the desktop mode; BITSPIXEL: its bits per pixel
// (32 for true colour).
int GetDeviceCaps(HDC dc, int index);
HWND WindowFromDC(HDC dc);

#define DM_BITSPERPEL 0x00040000u
#define DM_PELSWIDTH 0x00080000u
#define DM_PELSHEIGHT 0x00100000u
#define CDS_FULLSCREEN 0x00000004u
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)

// A display mode record of 148 bytes; only the named fields are read.
struct DEVMODEA {
    BYTE dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    BYTE dmUnused1[60];  // printer and position fields
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    BYTE dmUnused2[24];  // colour-management and media fields
};
static_assert(sizeof(DEVMODEA) == 148, "DEVMODEA is 148 bytes");

// With a mode and CDS_FULLSCREEN: the mode the full-screen window uses (applied
// at once to one that exists). With no mode, or the desktop's size: back to the
// desktop. DISP_CHANGE_BADMODE when the display offers no such mode.
LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags);

// ---- Pixel formats, OpenGL contexts ------------------------------------------------

#define PFD_DOUBLEBUFFER 0x00000001u
#define PFD_DRAW_TO_WINDOW 0x00000004u
#define PFD_SUPPORT_OPENGL 0x00000020u
#define PFD_DEPTH_DONTCARE 0x20000000u
#define PFD_TYPE_RGBA 0
#define PFD_MAIN_PLANE 0

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "PIXELFORMATDESCRIPTOR is 40 bytes");

// The index (from 1) of a format that meets the request, 0 when none does.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request);
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* request);
// Shows the back buffer of the window's double-buffered surface.
BOOL SwapBuffers(HDC dc);

// An OpenGL compatibility context for the window of dc (its pixel format set).
HGLRC wglCreateContext(HDC dc);
// Makes the context current on the window; (null, null) releases it.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
BOOL wglDeleteContext(HGLRC context);

// ---- Timers, clock ---------------------------------------------------------------

// Milliseconds since the start of the process (the demo's clock).
DWORD GetTickCount();
// WM_TIMER with wParam id to the window every period ms; returns the id (0 on failure).
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// ---- Dialogs ----------------------------------------------------------------------

#define DS_SETFONT 0x40
#define DS_MODALFRAME 0x80
#define DS_CENTER 0x800

#define BS_PUSHBUTTON 0x0
#define BS_DEFPUSHBUTTON 0x1
#define BS_AUTOCHECKBOX 0x3
#define BS_GROUPBOX 0x7
#define BS_AUTORADIOBUTTON 0x9
#define SS_BITMAP 0xE
#define SS_REALSIZEIMAGE 0x800
#define SS_SUNKEN 0x1000
#define CBS_DROPDOWN 0x2

#define BST_UNCHECKED 0
#define BST_CHECKED 1

#define CB_ERR (-1)
#define CB_ADDSTRING 0x0143
#define CB_GETCURSEL 0x0147
#define CB_SETCURSEL 0x014E

// A modal dialog from the module's dialog template `name`; the dialog procedure
// gets WM_INITDIALOG (lParam = param) and a WM_COMMAND for every click. Returns
// the EndDialog result, or -1 when the dialog cannot be shown.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
// Checks `check` and unchecks the other radio buttons with ids first to last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
BOOL EnableWindow(HWND window, BOOL enable);

// ---- Module resources ----------------------------------------------------------------

// Resource types of the module's resource table.
#define RT_BITMAP 2
#define RT_ICON 3
#define RT_DIALOG 5

// One resource of a module: the bytes of a dialog template (the classic
// little-endian layout), or of a bitmap or icon as a packed bottom-up DIB
// (BITMAPINFOHEADER, then 24- or 32-bit rows padded to four bytes).
struct Win32Resource {
    WORD type;
    WORD id;
    const BYTE* (*bytes)(DWORD* size);  // the resource's bytes, valid for the process's life
};

// ---- Message boxes ----------------------------------------------------------------

#define MB_OK 0x00000000u
#define MB_ICONERROR 0x00000010u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONINFORMATION 0x00000040u
#define IDOK 1
#define IDCANCEL 2

// A modal box with an OK button; standard error when there is no display.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// WGL: the address of an entry point of the current OpenGL context, or null when
// the context does not offer it (its extension is not listed, or it is a WGL
// entry point, which has no meaning here).
PROC wglGetProcAddress(LPCSTR name);
