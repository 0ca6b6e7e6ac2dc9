// The process entry: hands the module (with the program's resources) to
// WinMain and returns its result as the exit code.
#include <string>

#include "demo/Resources.h"
#include "demo/WinMain.h"
#include "platform/win32/module.h"

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    HINSTANCE instance = win32::moduleInstance(g_programResources, g_programResourceCount);
    return WinMain(instance, nullptr, &commandLine[0], SW_SHOWDEFAULT);
}
