// The win32 stand-in: the message loop's order and merging, timers against the
// tick source, keys through TranslateMessage, the close box, the pixel format
// and the context, and the readers of dialog templates and DIBs.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/dialog_template.h"
#include "platform/win32/testcontrol.h"
#include "platform/win32/win32.h"

namespace {

// One message as the window procedure received it; the tests compare the recorded sequence against
// the order they expect.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Global because recordingProc is a plain function with no test object to write to. SetUp clears
// it, and tests clear it again before each stage so that index 0 is the first message of that
// stage.
std::vector<Seen> g_seen;

// Records every message and then passes it to DefWindowProcA, so default handling still runs and
// any messages that handling causes are recorded too. For example, a paint is validated, and
// WM_CLOSE leads on to WM_DESTROY.
LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back({message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

class StandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32test::reset();
        win32test::setTickMode(win32test::TickMode::AutoAdvance);
        win32test::setTicks(5000);
        g_seen.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = recordingProc;
        wc.lpszClassName = "Test";
        // makeWindow creates windows of this class by the name "Test", so registration must come
        // first.
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    void TearDown() override { win32test::reset(); }

    HWND makeWindow() {
        // The 640 x 480 size is what the WM_SIZE checked after ShowWindow carries.
        HWND w = CreateWindowExA(0, "Test", "test", WS_POPUP | WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                 nullptr, nullptr);
        EXPECT_NE(w, nullptr);
        return w;
    }

    // The next message of the loop, after dispatching it.
    MSG next() {
        // Zero-initialised, so a message that was never filled in reads as message 0.
        MSG m{};
        // A zero result (WM_QUIT) skips translation and dispatch, but the MSG is still returned.
        // TranslateMessage comes before dispatch so that key-downs queue their WM_CHAR.
        if (GetMessageA(&m, nullptr, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        return m;
    }
};

TEST_F(StandInTest, CreationShowAndTheOrderOfPaintTimerAndQuit) {
    HWND w = makeWindow();
    // Creation sends exactly one message to the procedure.
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_CREATE)) << "WM_CREATE arrives inside CreateWindowExA";

    g_seen.clear();
    ShowWindow(w, SW_SHOWDEFAULT);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(LOWORD(g_seen[0].lParam), 640);
    EXPECT_EQ(HIWORD(g_seen[0].lParam), 480);

    // SetTimer returns the timer's id, here 1.
    ASSERT_EQ(SetTimer(w, 1, 20, nullptr), 1u);
    // A shown window is invalid: its paint comes before the timer, and
    // DefWindowProcA validates it.
    EXPECT_EQ(next().message, static_cast<UINT>(WM_PAINT));
    // With the queue otherwise empty, the auto-advancing clock jumps to the timer's due time: 5000
    // + 20 = 5020.
    MSG t = next();
    EXPECT_EQ(t.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(t.wParam, 1u);
    EXPECT_EQ(GetTickCount(), 5020u);

    // Invalidations merge into one paint; a posted message goes first.
    InvalidateRect(w, nullptr, FALSE);
    InvalidateRect(w, nullptr, FALSE);
    // The posted WM_KEYUP is read before the pending paint, even though the invalidations came
    // first.
    PostMessageA(w, WM_KEYUP, 'A', 0);
    EXPECT_EQ(next().message, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(next().message, static_cast<UINT>(WM_PAINT));
    t = next();
    EXPECT_EQ(t.message, static_cast<UINT>(WM_TIMER)) << "one paint only";
    // 5020 + 20 = 5040: only one period passed, so the two invalidations produced a single
    // WM_PAINT, not two.
    EXPECT_EQ(GetTickCount(), 5040u);

    PostQuitMessage(3);
    MSG q{};
    // GetMessageA reports WM_QUIT by returning 0, and the PostQuitMessage code arrives in wParam.
    EXPECT_EQ(GetMessageA(&q, nullptr, 0, 0), 0);
    EXPECT_EQ(q.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(q.wParam, 3u);
}

TEST_F(StandInTest, KeysBecomeKeyDownCharAndKeyUp) {
    HWND w = makeWindow();
    ShowWindow(w, SW_SHOWDEFAULT);
    next();  // the first paint
    g_seen.clear();
    win32test::pressKey(w, VK_ESCAPE);
    win32test::pressKey(w, VK_F1);
    // Five reads for five messages: Escape gives key-down, char and key-up; F1 gives only key-down
    // and key-up.
    for (int i = 0; i < 5; ++i) next();
    ASSERT_EQ(g_seen.size(), 5u);
    EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(g_seen[0].wParam, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_EQ(g_seen[1].message, static_cast<UINT>(WM_CHAR));
    // 27 is the ASCII escape character that TranslateMessage makes from VK_ESCAPE.
    EXPECT_EQ(g_seen[1].wParam, 27u);
    EXPECT_EQ(g_seen[2].message, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(g_seen[3].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(g_seen[3].wParam, static_cast<WPARAM>(VK_F1));
    EXPECT_EQ(g_seen[4].message, static_cast<UINT>(WM_KEYUP)) << "F1 makes no character";
}

TEST_F(StandInTest, CloseBoxDestroysThroughTheDefaultHandling) {
    HWND w = makeWindow();
    ShowWindow(w, SW_SHOWDEFAULT);
    next();
    g_seen.clear();
    win32test::clickCloseBox(w);
    // One read is enough: dispatching WM_CLOSE lets DefWindowProcA destroy the window, and
    // WM_DESTROY is recorded within that same dispatch.
    next();
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(g_seen[1].message, static_cast<UINT>(WM_DESTROY));
    EXPECT_EQ(win32test::currentTopWindow(), nullptr);
    // After destruction the handle is inert: sending to it returns 0 and reaches no procedure.
    EXPECT_EQ(SendMessageA(w, WM_CLOSE, 0, 0), 0) << "a destroyed handle is ignored";
}

TEST_F(StandInTest, SizeChangesReachTheWindowWithTheClientSize) {
    HWND w = makeWindow();
    ShowWindow(w, SW_SHOWDEFAULT);
    next();
    g_seen.clear();
    win32test::resizeClient(w, 1000, 300);
    // The resize queues a WM_SIZE whose low and high words are the new client width and height.
    next();
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(LOWORD(g_seen[0].lParam), 1000);
    EXPECT_EQ(HIWORD(g_seen[0].lParam), 300);
}

TEST_F(StandInTest, PixelFormatAndContextHaveDepthAndStencil) {
    HWND w = makeWindow();
    HDC dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(WindowFromDC(dc), w);
    PIXELFORMATDESCRIPTOR pfd{};
    // 40 is the size of PIXELFORMATDESCRIPTOR. The colour depth is taken from the device so the
    // request matches it.
    pfd.nSize = 40;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = static_cast<BYTE>(GetDeviceCaps(dc, BITSPIXEL));
    pfd.cStencilBits = 1;
    // A context cannot be created until SetPixelFormat has run on the DC.
    EXPECT_EQ(wglCreateContext(dc), nullptr) << "no context before the pixel format";
    const int format = ChoosePixelFormat(dc, &pfd);
    ASSERT_NE(format, 0);
    ASSERT_TRUE(SetPixelFormat(dc, format, &pfd));
    HGLRC rc = wglCreateContext(dc);
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, rc));
    // (Double buffering is not checked: the offscreen surface is a pbuffer.)
    GLint depth = 0, stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_GT(depth, 0);
    EXPECT_GE(stencil, 1);
    // A compatibility context: fixed-function calls raise no error.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(SwapBuffers(dc));
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    // With no current context, glGetString gives null instead of a version string.
    EXPECT_EQ(glGetString(GL_VERSION), nullptr) << "no context is current";
    EXPECT_TRUE(wglDeleteContext(rc));

    // While pixel formats are marked unavailable, ChoosePixelFormat returns 0 for any request.
    win32test::setPixelFormatAvailable(false);
    EXPECT_EQ(ChoosePixelFormat(dc, &pfd), 0);
    pfd.iPixelType = 1;  // colour-index
    win32test::setPixelFormatAvailable(true);
    // Once formats are restored, a colour-index request still gets 0: only RGBA formats are
    // offered.
    EXPECT_EQ(ChoosePixelFormat(dc, &pfd), 0);
}

TEST_F(StandInTest, RealClockCountsFromProcessStart) {
    win32test::setTickMode(win32test::TickMode::Real);
    // In Real mode the count starts at process start, so it is small (under ten minutes) and never
    // goes backwards.
    const DWORD a = GetTickCount();
    EXPECT_LT(a, 10u * 60u * 1000u) << "milliseconds since this test program started";
    EXPECT_GE(GetTickCount(), a);
}

// A two-control template built by hand, in the classic layout.
std::vector<BYTE> smallTemplate() {
    std::vector<BYTE> t;
    // Writes 16-bit values low byte first.
    auto w16 = [&](unsigned v) {
        t.push_back(static_cast<BYTE>(v));
        t.push_back(static_cast<BYTE>(v >> 8));
    };
    auto w32 = [&](unsigned v) {
        w16(v & 0xFFFF);
        w16(v >> 16);
    };
    auto str = [&](const char* s) {
        // Each char becomes one 16-bit unit and a zero unit ends the string, so only ASCII text
        // maps one to one.
        for (; *s; ++s) w16(static_cast<BYTE>(*s));
        w16(0);
    };
    // The style has bit 0x40 (DS_SETFONT) set, so a point size and face name follow the caption.
    // Then come the extended style 0, the item count 2, x, y, cx and cy of 0, 0, 100, 50, and a
    // menu and class of 0.
    w32(0x80C800C0u);
    w32(0);
    w16(2);
    w16(0), w16(0), w16(100), w16(50);
    w16(0), w16(0);
    str("Hi");
    w16(8), str("Font");
    while (t.size() % 4) t.push_back(0);
    // Each item starts on a 4-byte boundary. Item one: x 1, y 2, cx 30, cy 14, id 1, class atom
    // 0x80 (button), title "OK" and a zero creation-data word.
    w32(0x50010001u), w32(0), w16(1), w16(2), w16(30), w16(14), w16(1);
    w16(0xFFFF), w16(0x80), str("OK"), w16(0);
    while (t.size() % 4) t.push_back(0);
    // Item two has id 0xFFFF, which the parser reads as a signed -1. Its class is atom 0x82
    // (static), and its title is the ordinal 0xFFFF, 109, which comes out as textResource.
    w32(0x5000000Eu), w32(0), w16(3), w16(4), w16(20), w16(20), w16(0xFFFF);
    w16(0xFFFF), w16(0x82), w16(0xFFFF), w16(109), w16(0);
    return t;
}

TEST(DialogTemplateTest, ReadsControlsAndRefusesEveryTruncation) {
    const std::vector<BYTE> t = smallTemplate();
    win32::DialogTemplate parsed;
    ASSERT_TRUE(win32::parseDialogTemplate(t.data(), static_cast<DWORD>(t.size()), &parsed));
    EXPECT_EQ(parsed.caption, "Hi");
    EXPECT_EQ(parsed.font, "Font");
    EXPECT_EQ(parsed.pointSize, 8);
    ASSERT_EQ(parsed.items.size(), 2u);
    EXPECT_EQ(parsed.items[0].text, "OK");
    EXPECT_EQ(parsed.items[0].id, 1);
    EXPECT_EQ(parsed.items[0].classAtom, 0x80);
    EXPECT_EQ(parsed.items[1].id, -1);
    EXPECT_EQ(parsed.items[1].textResource, 109);
    EXPECT_EQ(parsed.items[1].cx, 20);
    // Every prefix shorter than the whole template must be refused, from n = 0 up to one byte
    // short of the final creation-data word.
    for (size_t n = 0; n < t.size(); ++n) {
        win32::DialogTemplate cut;
        EXPECT_FALSE(win32::parseDialogTemplate(t.data(), static_cast<DWORD>(n), &cut)) << "cut at " << n;
    }
}

TEST(DialogTemplateTest, DibRowsComeOutTopFirstAndShortDibsAreRefused) {
    // 2 x 2, 24 bits: rows padded to 8 bytes, bottom row first.
    std::vector<BYTE> dib(40 + 16, 0);
    // The header has biSize 40, width 2, height 2 (positive, so rows are stored bottom-up), 1
    // plane and 24 bits. Each row is 2 x 3 = 6 bytes, padded to 8, so the bottom row starts at 40
    // and the top row at 48.
    dib[0] = 40, dib[4] = 2, dib[8] = 2, dib[12] = 1, dib[14] = 24;
    const BYTE bottomLeft[3] = {1, 2, 3}, topLeft[3] = {4, 5, 6};  // B, G, R
    std::copy(bottomLeft, bottomLeft + 3, dib.begin() + 40);
    std::copy(topLeft, topLeft + 3, dib.begin() + 48);
    int w = 0, h = 0;
    std::vector<BYTE> rgb;
    ASSERT_TRUE(win32::decodeDib(dib.data(), static_cast<DWORD>(dib.size()), &w, &h, &rgb));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    // The output is top row first in R, G, B order: rgb[0..2] is 6, 5, 4. Three bytes per pixel
    // times two pixels puts the bottom row at rgb[6], which holds 3.
    EXPECT_EQ(rgb[0], 6);  // top-left red
    EXPECT_EQ(rgb[2], 4);
    EXPECT_EQ(rgb[6], 3);  // bottom-left red
    // Pixel data one byte short of two padded rows is refused.
    EXPECT_FALSE(win32::decodeDib(dib.data(), static_cast<DWORD>(dib.size() - 1), &w, &h, &rgb));
    // The height becomes 0x7FFFFFFF, far more rows than the 16 data bytes hold.
    dib[8] = 0xFF, dib[9] = 0xFF, dib[10] = 0xFF, dib[11] = 0x7F;  // a huge height
    EXPECT_FALSE(win32::decodeDib(dib.data(), static_cast<DWORD>(dib.size()), &w, &h, &rgb));
}

}  // namespace
