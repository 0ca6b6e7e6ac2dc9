// The settings dialog procedure: display mode, sound on or off, sound device.
#include "core/DemoGlobals.h"
#include "demo/DemoSettings.h"
#include "platform/bass/bass.h"

namespace {

// The dialog's state for its life.
DemoSettings s_working;
DemoSettings* s_caller = nullptr;
HWND s_deviceList = nullptr;
DWORD s_nextDevice = 0;
char* s_deviceDescription = nullptr;

void chooseMode(HWND dialog, int id, uint8_t windowed, int32_t width, int32_t height) {
    CheckRadioButton(dialog, kIdMode640, kIdWindowed, id);
    s_working.windowed = windowed;
    s_working.width = width;
    s_working.height = height;
}

}  // namespace

INT_PTR settingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        s_caller = reinterpret_cast<DemoSettings*>(lParam);
        s_working = s_caller ? *s_caller : DemoSettings{};
        CheckRadioButton(dialog, kIdMode640, kIdWindowed, kIdMode1024);
        s_deviceList = GetDlgItem(dialog, kIdDeviceList);
        // Devices are numbered without gaps: the first miss ends the list, and
        // the unsorted list keeps a row's index equal to its device number.
        for (s_nextDevice = 0; BASS_GetDeviceDescription(s_nextDevice, &s_deviceDescription); ++s_nextDevice) {
            SendMessageA(s_deviceList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s_deviceDescription));
        }
        SendMessageA(s_deviceList, CB_SETCURSEL, 0, 0);
        s_working.device = 0;
        return FALSE;  // no initial focus
    }
    if (message != WM_COMMAND) return FALSE;

    switch (LOWORD(wParam)) {  // the notification code is not looked at
    case kIdMode640:
        chooseMode(dialog, kIdMode640, 0, 640, 480);
        return FALSE;
    case kIdMode800:
        chooseMode(dialog, kIdMode800, 0, 800, 600);
        return FALSE;
    case kIdMode1024:
        chooseMode(dialog, kIdMode1024, 0, 1024, 768);
        return FALSE;
    case kIdWindowed:
        chooseMode(dialog, kIdWindowed, 1, 640, 480);
        return FALSE;
    case kIdNoSound:
        s_working.noSound = s_working.noSound ? 0 : 1;
        CheckDlgButton(dialog, kIdNoSound, s_working.noSound ? BST_CHECKED : BST_UNCHECKED);
        EnableWindow(s_deviceList, s_working.noSound ? FALSE : TRUE);
        return FALSE;
    case IDOK:
        s_working.device = static_cast<int32_t>(SendMessageA(s_deviceList, CB_GETCURSEL, 0, 0));
        if (s_caller) *s_caller = s_working;
        EndDialog(dialog, 0);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, 0);
        g_quitRequested = 1;
        return TRUE;
    default:
        return FALSE;
    }
}
