// Readers of the resource formats dialogs use: classic dialog templates and
// packed DIBs. Both check every field against the bytes that remain.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/win32.h"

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

// A packed bottom-up DIB (24 or 32 bits) as top-down RGB rows; false when malformed.
bool decodeDib(const BYTE* data, DWORD size, int* width, int* height, std::vector<BYTE>* rgb);

}  // namespace win32
