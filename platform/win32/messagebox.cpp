// Message boxes: a modal GTK box with the caption, the text, the icon and an OK
// button. Without a display, the box is written to standard error; while a test
// records them, into the record. Either way it is answered with OK at once.
#include <gtk/gtk.h>

#include <cstdio>

#include "platform/win32/internal.h"
#include "platform/win32/testcontrol.h"

namespace {

bool g_recording = false;
std::vector<win32test::MessageBoxRecord> g_recorded;

GtkMessageType messageTypeOf(UINT type) {
    switch (type & 0xF0u) {
    case MB_ICONERROR:
        return GTK_MESSAGE_ERROR;
    case MB_ICONWARNING:
        return GTK_MESSAGE_WARNING;
    case MB_ICONINFORMATION:
        return GTK_MESSAGE_INFO;
    default:
        return GTK_MESSAGE_OTHER;
    }
}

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
    if (!win32::ensureGtk()) {
        std::fprintf(stderr, "%s: %s\n", c, t);
        return IDOK;
    }
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, messageTypeOf(type), GTK_BUTTONS_OK, "%s", t);
    gtk_window_set_title(GTK_WINDOW(box), c);
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);  // above a full-screen window
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    while (gtk_events_pending()) gtk_main_iteration();
    return IDOK;
}
