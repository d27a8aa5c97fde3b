// [x] Windows: ShellExecute; Linux: xdg-open on PATH, detached
// [ ] macOS's open
#include "browser.h"

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <objbase.h>
#include <shellapi.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#endif

namespace brawlkeeper_app {

#ifdef _WIN32

std::optional<std::string> openInBrowser(const std::string& address) {
    // The shell may hand the address to a handler that needs COM.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::wstring wide(address.begin(), address.end());
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (SUCCEEDED(com)) CoUninitialize();
    if (result > 32) return std::nullopt;
    return "the system has no program for http addresses (error " + std::to_string(result) + ")";
}

#else

namespace {

std::optional<std::string> onPath(std::string_view program) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "";
    while (true) {
        std::size_t end = std::min(folders.find(':'), folders.size());
        std::string folder(folders.substr(0, end));
        std::string file =
            (folder.empty() ? std::string(".") : folder) + "/" + std::string(program);
        if (::access(file.c_str(), X_OK) == 0 && !std::filesystem::is_directory(file)) {
            return file;
        }
        if (end == folders.size()) return std::nullopt;
        folders.remove_prefix(end + 1);
    }
}

}  // namespace

std::optional<std::string> openInBrowser(const std::string& address) {
    auto xdgOpen = onPath("xdg-open");
    if (!xdgOpen) return "no xdg-open on PATH";
    // Everything the child needs is made before the fork: after it, in a
    // process with threads, only calls that allocate nothing are safe.
    char* const argv[] = {xdgOpen->data(), const_cast<char*>(address.c_str()), nullptr};
    long openFiles = std::clamp(::sysconf(_SC_OPEN_MAX), 256L, 65536L);
    // xdg-open is started by a child that ends at once, so that the browser
    // it may stay as is no child of brawlkeeper's, and nothing of
    // brawlkeeper's (the root's lock, its sockets) stays open in it.
    pid_t child = ::fork();
    if (child < 0) return std::string("cannot start xdg-open: ") + std::strerror(errno);
    if (child == 0) {
        if (::fork() == 0) {
            ::setsid();
            int null = ::open("/dev/null", O_RDWR);
            for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
            for (int fd = 3; fd < openFiles; ++fd) ::close(fd);
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return std::nullopt;
}

#endif

}  // namespace brawlkeeper_app
