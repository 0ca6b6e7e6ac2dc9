// Modal dialogs from the module's templates. DialogBoxParamA builds the dialog
// window and its controls, sends WM_INITDIALOG, and then runs the GTK view (or a
// test's scripted clicks) until the dialog procedure calls EndDialog. A stop
// signal while a dialog is up is answered as its Cancel (Esc, the close box).
#include "platform/win32/dialog.h"

#include <algorithm>
#include <cstdio>

#include "platform/win32/testcontrol.h"

namespace win32 {

namespace {

// Dialogs between creation and the return of DialogBoxParamA. A dialog opened from a dialog
// procedure is pushed on top. dialogOf and controlOf search only these.
std::vector<DialogWindow*> g_dialogs;  // open now, innermost last
// Script state queued by win32test. DialogBoxParamA takes it and clears it, so a script serves
// only the next dialog.
bool g_scripted = false;
std::vector<int> g_script;
std::vector<std::pair<int, int>> g_scriptedSelections;  // (combo box id, row)
win32test::DialogRecord g_lastDialog;

// The low four style bits hold a button's type, and a static control's type uses the low five. Any
// other class or type becomes Other: send ignores it, and click only sends its WM_COMMAND.
ControlKind kindOf(const DialogItem& item) {
    const DWORD type = item.style & 0xF;
    if (item.classAtom == kButtonAtom) {
        switch (type) {
        case BS_PUSHBUTTON:
            return ControlKind::PushButton;
        case BS_DEFPUSHBUTTON:
            return ControlKind::DefaultPushButton;
        case BS_AUTORADIOBUTTON:
            return ControlKind::RadioButton;
        case BS_AUTOCHECKBOX:
            return ControlKind::CheckBox;
        case BS_GROUPBOX:
            return ControlKind::GroupBox;
        default:
            return ControlKind::Other;
        }
    }
    if (item.classAtom == kStaticAtom && (item.style & 0x1F) == SS_BITMAP) return ControlKind::Bitmap;
    if (item.classAtom == kComboBoxAtom) return ControlKind::ComboBox;
    return ControlKind::Other;
}

DialogWindow* dialogOf(HWND window) {
    auto it = std::find(g_dialogs.begin(), g_dialogs.end(), window);
    return it == g_dialogs.end() ? nullptr : *it;
}

DialogControl* controlOf(HWND window) {
    for (DialogWindow* d : g_dialogs) {
        for (auto& c : d->controls) {
            if (c.get() == window) return c.get();
        }
    }
    return nullptr;
}

// The record is reset first so that nothing carries over from an earlier dialog. Controls with a
// negative id are left out, and when ids repeat the last control wins.
void record(const DialogWindow& dialog, bool initialised, INT_PTR result) {
    g_lastDialog = win32test::DialogRecord{};
    g_lastDialog.caption = dialog.layout.caption;
    g_lastDialog.initialised = initialised;
    g_lastDialog.ended = dialog.ended;
    g_lastDialog.result = result;
    for (const auto& c : dialog.controls) {
        if (c->item.id < 0) continue;
        win32test::ControlState s;
        s.checked = c->checked;
        s.enabled = c->enabled;
        s.rows = c->rows;
        s.selection = c->selection;
        g_lastDialog.controls[c->item.id] = s;
    }
}

// The radio buttons grouped with `control`: from the WS_GROUP item before it to
// the next item that starts a group.
std::vector<DialogControl*> radioGroupOf(DialogWindow* dialog, DialogControl* control) {
    // Take items radio A (WS_GROUP), radio B, a check box, radio C and button D (WS_GROUP). For C,
    // the search walks back to A and collects A, B and C, stopping at D. With no WS_GROUP before
    // the control, the group starts at item 0.
    auto& cs = dialog->controls;
    size_t at = 0;
    while (at < cs.size() && cs[at].get() != control) ++at;
    size_t first = at;
    while (first > 0 && !(cs[first]->item.style & WS_GROUP)) --first;
    std::vector<DialogControl*> group;
    for (size_t i = first; i < cs.size(); ++i) {
        if (i > first && (cs[i]->item.style & WS_GROUP)) break;
        if (cs[i]->kind == ControlKind::RadioButton) group.push_back(cs[i].get());
    }
    return group;
}

}  // namespace

LRESULT DialogControl::send(UINT message, WPARAM wParam, LPARAM lParam) {
    // Only combo boxes answer. Every other kind returns 0.
    if (kind != ControlKind::ComboBox) return 0;
    switch (message) {
    case CB_ADDSTRING: {
        const char* text = reinterpret_cast<const char*>(lParam);
        // A null text adds an empty row. The reply is the new row's index.
        rows.emplace_back(text ? text : "");
        viewAddRow(this, rows.back());
        return static_cast<LRESULT>(rows.size() - 1);
    }
    case CB_SETCURSEL:
        // wParam is unsigned, so -1 falls to the else branch too. With 3 rows, wParam 5 clears the
        // selection and returns CB_ERR.
        if (wParam < rows.size()) {
            selection = static_cast<int>(wParam);
            viewSetSelection(this);
            return selection;
        }
        selection = -1;
        viewSetSelection(this);
        return CB_ERR;
    case CB_GETCURSEL:
        // When a view exists, the widget's selection is read back. In scripted runs there is no
        // widget, so the stored value is returned.
        if (widget) selection = viewSelection(this);
        return selection;
    default:
        return 0;
    }
}

DialogControl* DialogWindow::control(int id) {
    for (auto& c : controls) {
        if (c->item.id == id) return c.get();
    }
    return nullptr;
}

void DialogWindow::command(int id) {
    DialogControl* c = control(id);
    // The id goes in the low word and the notification in the high word. lParam is null when no
    // control has the id, as for IDOK without an OK button.
    send(WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(id)) | (static_cast<WPARAM>(BN_CLICKED) << 16),
         reinterpret_cast<LPARAM>(static_cast<HWND>(c)));
}

void DialogWindow::pick(DialogControl* c, int row) {
    if (!c || !c->enabled || c->kind != ControlKind::ComboBox) return;
    // An out-of-range row clears the selection, and the notification is still sent.
    c->selection = row >= 0 && static_cast<size_t>(row) < c->rows.size() ? row : -1;
    viewSetSelection(c);
    constexpr WPARAM kSelectionChanged = 1;  // CBN_SELCHANGE
    send(WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(c->item.id)) | (kSelectionChanged << 16),
         reinterpret_cast<LPARAM>(static_cast<HWND>(c)));
}

void DialogWindow::click(DialogControl* c) {
    // Disabled controls ignore clicks.
    if (!c || !c->enabled) return;
    if (c->kind == ControlKind::RadioButton) {
        // The clicked radio button becomes the only checked one in its group.
        for (DialogControl* other : radioGroupOf(this, c)) {
            other->checked = other == c;
            viewSetChecked(other);
        }
    } else if (c->kind == ControlKind::CheckBox) {
        c->checked = !c->checked;
        viewSetChecked(c);
    }
    // Every enabled control sends its WM_COMMAND, push buttons included.
    command(c->item.id);
}

}  // namespace win32

using win32::DialogControl;
using win32::DialogWindow;

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND, DLGPROC proc, LPARAM param) {
    // The name must be an integer resource id. -1 is the failure result.
    if (!proc || !IS_INTRESOURCE(name)) return -1;
    win32::installStopHandlers();
    DWORD size = 0;
    const BYTE* bytes = win32::findResource(instance, RT_DIALOG, static_cast<WORD>(reinterpret_cast<uintptr_t>(name)), &size);
    auto dialog = std::make_unique<DialogWindow>();
    // The unique_ptr frees the dialog on every early return.
    if (!bytes || !win32::parseDialogTemplate(bytes, size, &dialog->layout)) return -1;
    dialog->proc = proc;
    dialog->instance = instance;
    // There is one control per template item, in template order, and radioGroupOf relies on that
    // order.
    for (const win32::DialogItem& item : dialog->layout.items) {
        auto c = std::make_unique<DialogControl>();
        c->dialog = dialog.get();
        c->item = item;
        c->kind = win32::kindOf(item);
        dialog->controls.push_back(std::move(c));
    }

    // The script is moved out and the globals are cleared before anything runs. A dialog opened by
    // the procedure then does not reuse it.
    const bool scripted = win32::g_scripted;
    std::vector<int> script;
    script.swap(win32::g_script);
    std::vector<std::pair<int, int>> selections;
    selections.swap(win32::g_scriptedSelections);
    win32::g_scripted = false;
    // Shown dialogs need GTK. Scripted ones never build a view.
    if (!scripted && !win32::ensureGtk()) {
        std::fprintf(stderr, "%s: no display to show the dialog on\n", dialog->layout.caption.c_str());
        return -1;
    }

    DialogWindow* d = dialog.get();
    // The dialog and its controls are registered before WM_INITDIALOG, so the procedure's
    // GetDlgItem, CheckDlgButton and EnableWindow calls find them.
    win32::g_dialogs.push_back(d);
    win32::addLiveWindow(d);
    for (auto& c : d->controls) win32::addLiveWindow(c.get());
    if (!scripted) win32::buildDialogView(d);

    d->send(WM_INITDIALOG, 0, param);
    if (scripted) {
        // Queued combo selections are applied first, in the order they were queued, and then the
        // clicks.
        for (const auto& [id, row] : selections) d->pick(d->control(id), row);
        for (int id : script) {
            // Ids left over after EndDialog or a stop are never used.
            if (d->ended || win32::stopRequested()) break;
            // This entry lets a script raise the stop signal between clicks.
            if (id == win32test::kStopSignal) {
                win32test::raiseStopSignal();
                continue;
            }
            DialogControl* c = d->control(id);
            if (c) {
                d->click(c);
            } else if (id == IDOK || id == IDCANCEL) {  // Enter and Esc without such a button
                d->command(id);
            }
        }
    } else if (!d->ended) {
        win32::runDialogView(d);
    }
    // The procedure may ignore IDCANCEL. The dialog then stays unended and the result is -1.
    if (!d->ended && win32::stopRequested()) d->command(IDCANCEL);
    const INT_PTR result = d->ended ? d->result : -1;
    win32::record(*d, true, result);

    // The dialog is unregistered before the unique_ptr destroys it on return.
    for (auto& c : d->controls) win32::removeLiveWindow(c.get());
    win32::removeLiveWindow(d);
    win32::g_dialogs.erase(std::find(win32::g_dialogs.begin(), win32::g_dialogs.end(), d));
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogWindow* d = win32::dialogOf(dialog);
    if (!d) return FALSE;
    // EndDialog only marks the dialog. The script loop or the view notices the mark and returns.
    d->ended = true;
    d->result = result;
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
    DialogWindow* d = win32::dialogOf(dialog);
    return d ? d->control(id) : nullptr;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    DialogWindow* d = win32::dialogOf(dialog);
    if (!d) return FALSE;
    for (auto& c : d->controls) {
        // Every control whose id lies in the inclusive range is set by id, whatever its kind or
        // group. Those other than check are unchecked.
        if (c->item.id < first || c->item.id > last) continue;
        c->checked = c->item.id == check;
        win32::viewSetChecked(c.get());
    }
    return TRUE;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    DialogWindow* d = win32::dialogOf(dialog);
    DialogControl* c = d ? d->control(id) : nullptr;
    if (!c) return FALSE;
    // Any value other than BST_CHECKED unchecks.
    c->checked = check == BST_CHECKED;
    win32::viewSetChecked(c);
    return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    if (!win32::isLiveWindow(window)) return FALSE;
    // The reply is nonzero when the window was disabled before the call.
    const BOOL wasDisabled = window->enabled ? FALSE : TRUE;
    window->enabled = enable != FALSE;
    // Only dialog controls have a view to update.
    if (DialogControl* c = win32::controlOf(window)) win32::viewSetEnabled(c);
    return wasDisabled;
}

namespace win32test {

// The ids are clicked in order once WM_INITDIALOG has run.
void scriptDialogAnswers(std::vector<int> controlIds) {
    win32::g_scripted = true;
    win32::g_script = std::move(controlIds);
}

// Selections pile up until the next dialog takes them.
void scriptComboSelection(int controlId, int row) { win32::g_scriptedSelections.emplace_back(controlId, row); }

DialogRecord lastDialog() { return win32::g_lastDialog; }

void resetDialogs() {
    win32::g_scripted = false;
    win32::g_script.clear();
    win32::g_scriptedSelections.clear();
    win32::g_lastDialog = DialogRecord{};
}

}  // namespace win32test
