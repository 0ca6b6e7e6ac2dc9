// The module handle of a program whose resources are `table`: what the loader
// would hand to the entry. Used by main and by tests that run the entry.
#pragma once

#include "platform/win32/win32.h"

namespace win32 {

HINSTANCE moduleInstance(const Win32Resource* table, int count);

}  // namespace win32
