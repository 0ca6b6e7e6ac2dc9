// The program's resources, as the module's resource table: the settings dialog
// (101), the banner across its top (bitmap 109) and the program's icon (102).
#pragma once

#include "platform/win32/win32.h"

constexpr WORD kSettingsDialogId = 101;
constexpr WORD kProgramIconId = 102;
constexpr WORD kBannerBitmapId = 109;
constexpr int kBannerWidth = 368;   // pixels, 24 bits each
constexpr int kBannerHeight = 138;
constexpr int kIconSize = 32;       // pixels, 32 bits each

extern const Win32Resource g_programResources[];
extern const int g_programResourceCount;

const BYTE* settingsDialogTemplate(DWORD* size);
// Our own artwork, painted once on first use, as packed bottom-up DIBs.
const BYTE* bannerBitmap(DWORD* size);
const BYTE* programIcon(DWORD* size);
