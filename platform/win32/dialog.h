// Dialogs of the stand-in: the parsed template, the dialog window and its
// controls (the state the dialog procedure sees), and the GTK view that shows
// them. The controls' state is the truth; the view follows it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/dialog_template.h"
#include "platform/win32/internal.h"

namespace win32 {

enum class ControlKind { PushButton, DefaultPushButton, RadioButton, CheckBox, GroupBox, Bitmap, ComboBox, Other };

struct DialogWindow;

struct DialogControl : HWND__ {
    DialogWindow* dialog = nullptr;
    DialogItem item;
    ControlKind kind = ControlKind::Other;
    bool checked = false;
    std::vector<std::string> rows;  // combo box
    int selection = -1;             // combo box
    void* widget = nullptr;         // the GtkWidget, null without a view

    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) override;
};

struct DialogWindow : HWND__ {
    DLGPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    DialogTemplate layout;
    std::vector<std::unique_ptr<DialogControl>> controls;
    bool ended = false;
    INT_PTR result = 0;
    bool updating = false;   // the view is being changed from the state
    void* window = nullptr;  // the GtkWindow, null without a view

    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) override {
        return proc ? proc(this, message, wParam, lParam) : 0;
    }
    DialogControl* control(int id);
    // WM_COMMAND from a control (BN_CLICKED).
    void command(int id);
    // A user's click: auto buttons change state first, then WM_COMMAND.
    void click(DialogControl* control);
    // A row chosen in a combo box (-1 or past the end: none), with its notification.
    void pick(DialogControl* control, int row);
};

// The GTK view. buildDialogView returns false when there is no display;
// runDialogView shows the dialog and returns once it has ended. The other calls
// do nothing without a view.
bool buildDialogView(DialogWindow* dialog);
void runDialogView(DialogWindow* dialog);
void viewSetChecked(DialogControl* control);
void viewSetEnabled(DialogControl* control);
void viewAddRow(DialogControl* control, const std::string& row);
void viewSetSelection(DialogControl* control);
int viewSelection(const DialogControl* control);

}  // namespace win32
