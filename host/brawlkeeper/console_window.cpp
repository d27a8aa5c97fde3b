// [x] a console of the program's own kept open after a failed run, until a key
#include "console_window.h"

#ifdef _WIN32
#include <conio.h>
#include <windows.h>

#include <iostream>
#endif

namespace brawlkeeper_app {

#ifdef _WIN32

namespace {

// Started from a console or a script, another process (the shell) shares
// the console, and the window stays when the program ends.
bool consoleIsOwn() {
    DWORD processes[2];
    DWORD mode = 0;
    return GetConsoleProcessList(processes, 2) == 1 &&
           GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

}  // namespace

int closeWindowAfterKey(int status, bool keepOpen) {
    if (!keepOpen || (status != 1 && status != 2) || !consoleIsOwn()) return status;
    std::cout.flush();
    std::cerr << "press a key to close this window" << std::endl;
    FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
    _getch();
    return status;
}

#else

int closeWindowAfterKey(int status, bool) {
    return status;
}

#endif

}  // namespace brawlkeeper_app
