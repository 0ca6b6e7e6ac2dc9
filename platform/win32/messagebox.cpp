// Message boxes. Without a display, or while a test records them, a box is
// written to standard error (or into the record) and answered with OK at once.
#include <cstdio>

#include "platform/win32/testcontrol.h"
#include "platform/win32/win32.h"

namespace {

bool g_recording = false;
std::vector<win32test::MessageBoxRecord> g_recorded;

}  // namespace

namespace win32test {

void recordMessageBoxes(bool on) { g_recording = on; }

std::vector<MessageBoxRecord> takeMessageBoxes() {
    std::vector<MessageBoxRecord> out;
    out.swap(g_recorded);
    return out;
}

}  // namespace win32test

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    const char* t = text ? text : "";
    const char* c = caption ? caption : "Error";
    if (g_recording) {
        g_recorded.push_back({owner != nullptr, t, c, type});
        return IDOK;
    }
    std::fprintf(stderr, "%s: %s\n", c, t);
    return IDOK;
}
