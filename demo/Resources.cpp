// The module's resource table.
#include "demo/Resources.h"

// Each row pairs a resource type and id with the function that yields its bytes and size.
const Win32Resource g_programResources[] = {
    {RT_DIALOG, kSettingsDialogId, settingsDialogTemplate},
    {RT_ICON, kProgramIconId, programIcon},
    {RT_BITMAP, kBannerBitmapId, bannerBitmap},
};
// Derived from the array's size, so adding a row needs no other change.
const int g_programResourceCount = sizeof(g_programResources) / sizeof(g_programResources[0]);
