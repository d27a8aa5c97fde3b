#include "platform.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <cstdio>
#include <string>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <csignal>
#include <iostream>

#include "console_output.h"
#include "stop_signals.h"

namespace fs = std::filesystem;

namespace hostsim {

namespace {

// Never destroyed: std::cout is flushed once more after every static object
// has gone.
void writeConsoleByHand(std::string_view program) {
    constexpr int kStandardOutput = 1;
    static ConsoleOutput* output =
        new ConsoleOutput(kStandardOutput, std::cerr, std::string(program));
    std::cout.rdbuf(output);
}

}  // namespace

#ifdef _WIN32

fs::path programFolder(const char* argv0) {
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (length == 0) return fs::path(argv0).parent_path();
        if (length < self.size()) {
            self.resize(length);
            break;
        }
        self.resize(self.size() * 2);
    }
    return fs::path(self).parent_path();
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) {
        int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
        arg.pop_back();  // the terminating zero
        args.push_back(std::move(arg));
    }
    LocalFree(wide);
    return args;
}

namespace {

// A launcher may start the program with no standard handle at all: the C
// runtime's stream then has no descriptor, or not its usual one. Each one
// missing is opened on NUL, which makes a missing standard input an input
// that has ended.
void openMissingStandardDescriptors() {
    const DWORD handles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    FILE* streams[] = {stdin, stdout, stderr};
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        HANDLE handle = GetStdHandle(handles[descriptor]);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
        FILE* reopened = nullptr;
        if (freopen_s(&reopened, "NUL", descriptor == 0 ? "rb" : "wb", streams[descriptor]) != 0 ||
            reopened == nullptr) {
            continue;
        }
        if (_fileno(reopened) != descriptor) _dup2(_fileno(reopened), descriptor);
    }
}

}  // namespace

void prepareStandardStreams(std::string_view program) {
    openMissingStandardDescriptors();
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    writeConsoleByHand(program);
}

namespace {

// Closing the console window ends the process once this returns, so it
// never does: main saves the settings and exits meanwhile (Windows allows it
// a few seconds).
BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_CLOSE_EVENT) return FALSE;
    requestStop(kHangUp);
    Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void stopOnSignals() {
    // Made before any handler can want it.
    stopEvent();
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

int standardInputDescriptor() {
    return _fileno(stdin);
}

bool standardInputIsTerminal() {
    return _isatty(_fileno(stdin)) != 0;
}

#else

fs::path programFolder(const char* argv0) {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) self = argv0;
    return self.parent_path();
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

namespace {

// A launcher may start the program with a standard descriptor closed; the
// first descriptor the program opens would then take its number: the stop
// pipe read as the console, the root's lock file written as standard output.
// Each one missing is opened on /dev/null before anything else, which makes
// a closed standard input an input that has ended.
void openMissingStandardDescriptors() {
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one, since those below it are open.
        int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != descriptor) {
            ::dup2(opened, descriptor);
            ::close(opened);
        }
    }
}

}  // namespace

void prepareStandardStreams(std::string_view program) {
    openMissingStandardDescriptors();
    writeConsoleByHand(program);
}

// Without SA_RESTART, so that a wait for input ends when the signal comes. A
// closed pipe (SIGPIPE) and a closed terminal (SIGHUP) end the run as the
// stop signals do, instead of killing the process with the settings unsaved.
void stopOnSignals() {
    // Made before any handler can want it.
    stopDescriptor();
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    for (int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = 0;
    for (int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

int standardInputDescriptor() {
    return STDIN_FILENO;
}

bool standardInputIsTerminal() {
    return isatty(STDIN_FILENO) != 0;
}

#endif

fs::path pluginNear(const fs::path& programFolder) {
    fs::path beside = programFolder / kPluginFileName;
    fs::path installed = programFolder / ".." / "lib" / "brawlkeeper" / kPluginFileName;
    std::error_code error;
    if (!fs::exists(beside, error) && fs::exists(installed, error)) {
        return installed.lexically_normal();
    }
    return beside;
}

fs::path defaultPlugin(const char* argv0) {
    return pluginNear(programFolder(argv0));
}

}  // namespace hostsim
