// win32test::reset: every service of the stand-in back to its start state.
#include "platform/win32/testcontrol.h"

namespace win32test {

void resetWindows();
void resetDisplay();
void resetTimers();
void resetMessages();
void resetContexts();
void resetDialogs();
void resetStop();
void resetMessageBoxes();

void reset() {
    resetContexts();
    resetWindows();
    resetDisplay();
    resetTimers();
    resetMessages();
    resetDialogs();
    resetStop();
    resetMessageBoxes();
}

}  // namespace win32test
