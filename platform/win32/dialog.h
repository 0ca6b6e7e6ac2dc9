// Dialogs of the stand-in: the parsed template, the dialog window and its
// controls (the state the dialog procedure sees), and the GTK view that shows
// them. The controls' state is the truth; the view follows it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/internal.h"

namespace win32 {

// Atoms of the predefined control classes in a dialog template.
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kStaticAtom = 0x0082;
constexpr WORD kComboBoxAtom = 0x0085;

struct DialogItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    int id = 0;                        // a 16-bit id, -1 for 0xFFFF
    WORD classAtom = 0;                // 0 when the class is named
    std::string className;
    std::string text;
    int textResource = -1;  // an ordinal instead of text (a bitmap's id)
};

struct DialogTemplate {
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string caption;
    int pointSize = 0;
    std::string font;
    std::vector<DialogItem> items;  // template order, also the tab order
};

// False for a template that is cut short or malformed.
bool parseDialogTemplate(const BYTE* data, DWORD size, DialogTemplate* out);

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
};

// The GTK view. showDialogView returns false when there is no display; it runs
// until the dialog has ended. The other calls do nothing without a view.
bool buildDialogView(DialogWindow* dialog);
void runDialogView(DialogWindow* dialog);
void viewSetChecked(DialogControl* control);
void viewSetEnabled(DialogControl* control);
void viewAddRow(DialogControl* control, const std::string& row);
void viewSetSelection(DialogControl* control);
int viewSelection(const DialogControl* control);

// A packed bottom-up DIB (24 or 32 bits) as top-down RGB rows; false when malformed.
bool decodeDib(const BYTE* data, DWORD size, int* width, int* height, std::vector<BYTE>* rgb);

}  // namespace win32
