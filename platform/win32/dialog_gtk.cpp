// The GTK view of a dialog: every control of the template at its dialog-unit
// position (in pixels from the base units of the template's 8-point font),
// focus in template order over the WS_TABSTOP controls, Enter for the default
// button, Esc and the close box for IDCANCEL. A stop signal wakes the view's
// loop and ends it.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include "platform/win32/dialog.h"

namespace win32 {

namespace {

// Base units of the 8-point dialog font at 96 pixels per inch.
constexpr int kBaseX = 6;
constexpr int kBaseY = 13;
// Dialog units are quarters of the base width and eighths of the base height, and adding half the
// divisor rounds to the nearest pixel: 50 units give (300 + 2) / 4 = 75 pixels across, and 14
// units give (182 + 4) / 8 = 23 pixels down.
int pixelsX(int units) { return (units * kBaseX + 2) / 4; }
int pixelsY(int units) { return (units * kBaseY + 4) / 8; }

// These rules apply only under the class that buildDialogView adds to each dialog window, and they
// shrink GTK's default padding and minimum sizes so that controls fit their template rectangles.
const char kCss[] =
    ".zz-dialog, .zz-dialog * { font-family: Sans; font-size: 8pt; }"
    ".zz-dialog button { padding: 0 2px; min-height: 0; min-width: 0; }"
    ".zz-dialog radiobutton, .zz-dialog checkbutton { padding: 0; min-height: 0; }"
    ".zz-dialog entry { padding: 0 2px; min-height: 0; }"
    ".zz-dialog frame > label { padding: 0 2px; }";

GtkWidget* widgetOf(const DialogControl* c) { return static_cast<GtkWidget*>(c->widget); }

void onClicked(GtkButton*, gpointer data) {
    auto* c = static_cast<DialogControl*>(data);
    DialogWindow* d = c->dialog;
    // The updating flag is set while the view is driven from the control state, so toggles made by
    // viewSetChecked are not mistaken for clicks; after the dialog has ended, clicks are dropped.
    if (d->updating || d->ended) return;
    if (c->kind == ControlKind::RadioButton) {
        // GTK also reports the button that lost the check; only the one checked now was clicked.
        if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c->widget))) return;
    }
    // The click is handed to the dialog window, which changes state for auto buttons and then
    // sends WM_COMMAND to the dialog procedure.
    d->click(c);
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* d = static_cast<DialogWindow*>(data);
    if (!d->ended) d->command(IDCANCEL);
    // Returning TRUE stops GTK from destroying the window; runDialogView destroys it once the
    // procedure has set ended.
    return TRUE;  // the dialog procedure ends the dialog
}

gboolean onKey(GtkWidget* window, GdkEventKey* event, gpointer data) {
    auto* d = static_cast<DialogWindow*>(data);
    // Once ended, every key is swallowed so that none reaches a control.
    if (d->ended) return TRUE;
    if (event->keyval == GDK_KEY_Escape) {
        d->command(IDCANCEL);
        return TRUE;
    }
    if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) {
        // A focused push button takes Enter itself; elsewhere Enter is the default button.
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
        // Returning FALSE lets GTK activate the focused button, which comes back through
        // onClicked. Check boxes and radio buttons are toggle buttons, so Enter on them falls
        // through to the default button.
        if (focus && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus)) return FALSE;
        for (auto& c : d->controls) {
            if (c->kind == ControlKind::DefaultPushButton) {
                // The first default push button in template order decides; when it is disabled,
                // Enter is consumed and does nothing.
                if (c->enabled) d->command(c->item.id);
                return TRUE;
            }
        }
        // Without a default push button, Enter sends IDOK.
        d->command(IDOK);
        return TRUE;
    }
    return FALSE;
}

GtkWidget* bitmapWidget(DialogWindow* d, const DialogItem& item) {
    DWORD size = 0;
    // A negative textResource means the item has text rather than an ordinal, so no resource is
    // looked up and the frame holds an empty image.
    const BYTE* dib = item.textResource >= 0 ? findResource(d->instance, RT_BITMAP, static_cast<WORD>(item.textResource), &size) : nullptr;
    int width = 0, height = 0;
    std::vector<BYTE> rgb;
    GtkWidget* image = nullptr;
    if (dib && decodeDib(dib, size, &width, &height, &rgb)) {
        GBytes* bytes = g_bytes_new(rgb.data(), rgb.size());
        // The rowstride of width * 3 matches the packed RGB rows that decodeDib produces, which
        // have no row padding.
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, FALSE, 8, width, height, width * 3);
        g_bytes_unref(bytes);
        image = gtk_image_new_from_pixbuf(pixbuf);
        g_object_unref(pixbuf);
    } else {
        image = gtk_image_new();
    }
    // A sunken frame around the picture at its own size.
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(frame), image);
    // Four pixels are added to the picture's size to leave room for the frame's border. Without a
    // decoded picture the width stays 0 and the frame keeps its natural size, because
    // buildDialogView applies no template size to bitmaps.
    if (width > 0) gtk_widget_set_size_request(frame, width + 4, height + 4);
    return frame;
}

// Wakes the loop; the pipe stays readable, so the watch fires until removed.
gboolean onStopWake(gint, GIOCondition, gpointer box) {
    if (box) gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
    return G_SOURCE_CONTINUE;
}

}  // namespace

unsigned watchStopInGtk(void* box) {
    const int fd = stopWakeFd();
    // Without a wake pipe no watch is added and 0 is returned, which unwatchStopInGtk treats as no
    // watch.
    return fd >= 0 ? g_unix_fd_add(fd, G_IO_IN, onStopWake, box) : 0;
}

void unwatchStopInGtk(unsigned watch) {
    if (watch != 0) g_source_remove(watch);
}

bool ensureGtk() {
    installStopHandlers();
    // -1 means not yet tried, 0 failed and 1 started. gtk_init_check runs at most once, and a
    // failure is remembered for later calls.
    static int state = -1;
    if (state < 0) state = gtk_init_check(nullptr, nullptr) ? 1 : 0;
    return state == 1;
}

bool buildDialogView(DialogWindow* d) {
    if (!ensureGtk()) return false;
    // One provider is created per process and added to the default screen, where it serves every
    // dialog.
    static GtkCssProvider* css = nullptr;
    if (!css) {
        css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, kCss, -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    d->window = window;
    gtk_style_context_add_class(gtk_widget_get_style_context(window), "zz-dialog");
    gtk_window_set_title(GTK_WINDOW(window), d->layout.caption.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    if (d->layout.style & DS_CENTER) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    GtkWidget* fixed = gtk_fixed_new();
    // The fixed container is sized to the template's client area in pixels, and each control is
    // then placed inside it at its own pixel position.
    gtk_widget_set_size_request(fixed, pixelsX(d->layout.cx), pixelsY(d->layout.cy));
    gtk_container_add(GTK_CONTAINER(window), fixed);

    GtkWidget* radioLeader = nullptr;
    GList* focusChain = nullptr;
    for (auto& owned : d->controls) {
        DialogControl* c = owned.get();
        const DialogItem& item = c->item;
        if (item.style & WS_GROUP) radioLeader = nullptr;
        GtkWidget* w = nullptr;
        switch (c->kind) {
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton:
            w = gtk_button_new_with_label(item.text.c_str());
            break;
        case ControlKind::RadioButton:
            w = gtk_radio_button_new_with_label_from_widget(radioLeader ? GTK_RADIO_BUTTON(radioLeader) : nullptr,
                                                            item.text.c_str());
            if (!radioLeader) radioLeader = w;
            break;
        case ControlKind::CheckBox:
            w = gtk_check_button_new_with_label(item.text.c_str());
            break;
        case ControlKind::GroupBox:
            w = gtk_frame_new(item.text.c_str());
            gtk_frame_set_shadow_type(GTK_FRAME(w), GTK_SHADOW_ETCHED_IN);
            break;
        case ControlKind::Bitmap:
            w = bitmapWidget(d, item);
            break;
        case ControlKind::ComboBox:
            w = gtk_combo_box_text_new_with_entry();
            break;
        case ControlKind::Other:
            w = gtk_label_new(item.text.c_str());
            break;
        }
        c->widget = w;
        if (c->kind == ControlKind::PushButton || c->kind == ControlKind::DefaultPushButton ||
            c->kind == ControlKind::RadioButton || c->kind == ControlKind::CheckBox) {
            // Only the button kinds report clicks; combo boxes, labels, frames and bitmaps send
            // nothing to the dialog.
            g_signal_connect(w, "clicked", G_CALLBACK(onClicked), c);
        }
        if (c->kind == ControlKind::DefaultPushButton) {
            // This only marks the button as the window's default in GTK; Enter itself is handled
            // in onKey.
            gtk_widget_set_can_default(w, TRUE);
            gtk_window_set_default(GTK_WINDOW(window), w);
        }
        if (c->kind == ControlKind::ComboBox) {
            gtk_widget_set_size_request(w, pixelsX(item.cx), -1);  // the height is the list's
        } else if (c->kind != ControlKind::Bitmap) {
            gtk_widget_set_size_request(w, pixelsX(item.cx), pixelsY(item.cy));
        }
        gtk_fixed_put(GTK_FIXED(fixed), w, pixelsX(item.x), pixelsY(item.y));
        // Group boxes and bitmaps never take focus, even when the template gives them WS_TABSTOP.
        if ((item.style & WS_TABSTOP) && c->kind != ControlKind::GroupBox && c->kind != ControlKind::Bitmap) {
            focusChain = g_list_append(focusChain, w);
        }
        // The widget's sensitivity starts from the control's enabled flag; viewSetEnabled keeps it
        // in step afterwards.
        gtk_widget_set_sensitive(w, c->enabled);
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(fixed), focusChain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(focusChain);

    // Both handlers receive the dialog window as their data, so it must outlive the GTK window;
    // runDialogView destroys the window before it returns.
    g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), d);
    g_signal_connect(window, "key-press-event", G_CALLBACK(onKey), d);
    return true;
}

void runDialogView(DialogWindow* d) {
    GtkWidget* window = static_cast<GtkWidget*>(d->window);
    // Without a built view, nothing is shown and the call returns at once.
    if (!window) return;
    gtk_widget_show_all(window);
    gtk_window_set_focus(GTK_WINDOW(window), nullptr);  // WM_INITDIALOG asked for no initial focus
    gtk_window_present(GTK_WINDOW(window));
    // With a null box, a stop signal only wakes gtk_main_iteration, and the loop condition then
    // sees stopRequested.
    const unsigned watch = watchStopInGtk(nullptr);
    while (!d->ended && !stopRequested()) gtk_main_iteration();
    unwatchStopInGtk(watch);
    gtk_widget_destroy(window);
    d->window = nullptr;
    // The widget pointers are cleared so that view calls made after the window is gone do nothing.
    for (auto& c : d->controls) c->widget = nullptr;
    while (gtk_events_pending()) gtk_main_iteration();
    gdk_display_sync(gdk_display_get_default());
}

void viewSetChecked(DialogControl* c) {
    GtkWidget* w = widgetOf(c);
    if (!w || !GTK_IS_TOGGLE_BUTTON(w)) return;
    // Setting a toggle button active emits clicked, and the updating flag makes onClicked ignore
    // it.
    c->dialog->updating = true;
    // For a radio button only a check is passed to GTK; checking one member of a GTK radio group
    // unchecks the others.
    if (c->checked || c->kind != ControlKind::RadioButton) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), c->checked);
    c->dialog->updating = false;
}

void viewSetEnabled(DialogControl* c) {
    if (GtkWidget* w = widgetOf(c)) gtk_widget_set_sensitive(w, c->enabled);
}

void viewAddRow(DialogControl* c, const std::string& row) {
    if (GtkWidget* w = widgetOf(c)) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w), row.c_str());
}

void viewSetSelection(DialogControl* c) {
    GtkWidget* w = widgetOf(c);
    if (!w) return;
    c->dialog->updating = true;
    // A selection of -1 leaves the combo box with no active row; the updating flag is set around
    // the change, as in viewSetChecked.
    gtk_combo_box_set_active(GTK_COMBO_BOX(w), c->selection);
    c->dialog->updating = false;
}

int viewSelection(const DialogControl* c) {
    GtkWidget* w = widgetOf(c);
    // With a view, GTK's active row answers, since the user may have picked one; without a view,
    // the stored selection does.
    return w ? gtk_combo_box_get_active(GTK_COMBO_BOX(w)) : c->selection;
}

}  // namespace win32
