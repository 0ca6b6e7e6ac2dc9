// Test control of the win32 stand-in: lets a test see the message boxes that were
// shown without waiting on them. Program code never includes this header.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/win32.h"

namespace win32test {

struct MessageBoxRecord {
    bool hadOwner;
    std::string text;
    std::string caption;
    UINT type;
};

// From now on message boxes are recorded and return IDOK at once, with no window.
void recordMessageBoxes(bool on);
// The boxes recorded since the last call; clears the record.
std::vector<MessageBoxRecord> takeMessageBoxes();

}  // namespace win32test
