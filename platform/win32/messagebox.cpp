// Message boxes: a modal GTK box with the caption, the text, the icon and an OK
// button. Without a display, the box is written to standard error; while a test
// records them, into the record. Either way it is answered with OK at once. A
// stop signal closes the box; during start-up it then ends the process.
#include <gtk/gtk.h>

#include <cstdio>
#include <functional>

#include "platform/win32/internal.h"
#include "platform/win32/testcontrol.h"

namespace {

bool g_recording = false;
std::vector<win32test::MessageBoxRecord> g_recorded;
std::function<void(const win32test::MessageBoxRecord&)> g_shownHook;

const char* iconNameOf(UINT type) {
    switch (type & 0xF0u) {
    case MB_ICONERROR:
        return "dialog-error-symbolic";
    case MB_ICONWARNING:
        return "dialog-warning-symbolic";
    case MB_ICONINFORMATION:
        return "dialog-information-symbolic";
    default:
        return nullptr;
    }
}

}  // namespace

namespace win32test {

void recordMessageBoxes(bool on) { g_recording = on; }

void onMessageBox(std::function<void(const MessageBoxRecord&)> fn) { g_shownHook = std::move(fn); }

void resetMessageBoxes() { g_shownHook = nullptr; }

std::vector<MessageBoxRecord> takeMessageBoxes() {
    std::vector<MessageBoxRecord> out;
    out.swap(g_recorded);
    return out;
}

}  // namespace win32test

namespace {

int showBox(HWND owner, const char* t, const char* c, UINT type) {
    if (g_recording) {
        g_recorded.push_back({owner != nullptr, t, c, type});
        if (g_shownHook) g_shownHook(g_recorded.back());
        return IDOK;
    }
    if (!win32::ensureGtk()) {
        std::fprintf(stderr, "%s: %s\n", c, t);
        return IDOK;
    }
    GtkWidget* box = gtk_dialog_new_with_buttons(c, nullptr, GTK_DIALOG_MODAL, "OK", GTK_RESPONSE_OK, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    gtk_window_set_resizable(GTK_WINDOW(box), FALSE);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(row), 12);
    if (const char* icon = iconNameOf(type)) {
        gtk_box_pack_start(GTK_BOX(row), gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG), FALSE, FALSE, 0);
    }
    GtkWidget* label = gtk_label_new(t);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_selectable(GTK_LABEL(label), FALSE);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(box))), row, TRUE, TRUE, 0);
    gtk_widget_show_all(row);
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);  // above a full-screen window
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    const unsigned watch = win32::watchStopInGtk(box);
    gtk_dialog_run(GTK_DIALOG(box));
    win32::unwatchStopInGtk(watch);
    gtk_widget_destroy(box);
    while (gtk_events_pending()) gtk_main_iteration();
    return IDOK;
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    win32::installStopHandlers();
    // A box asked for after a stop is not shown: the program is on its way out.
    if (!win32::stopRequested()) showBox(owner, text ? text : "", caption ? caption : "Error", type);
    win32::endStartUpIfStopped();
    return IDOK;
}
