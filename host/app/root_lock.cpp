// [x] one run a root, with a lock the system drops when the process ends
// [ ] the real host's own single-instance rule
#include "root_lock.h"

#ifdef _WIN32
#include <windows.h>

#include <system_error>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace hostsim {

namespace {

const char* const kLockName = "hostsim.lock";

}  // namespace

#ifdef _WIN32

RootLock::RootLock(const std::filesystem::path& root) {
    std::filesystem::path file = root / kLockName;
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        reason_ = std::system_category().message(static_cast<int>(GetLastError()));
        return;
    }
    OVERLAPPED start{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start)) {
        DWORD error = GetLastError();
        CloseHandle(handle);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION) {
            outcome_ = Outcome::InUse;
        } else {
            reason_ = std::system_category().message(static_cast<int>(error));
        }
        return;
    }
    handle_ = handle;
    outcome_ = Outcome::Held;
}

RootLock::~RootLock() {
    // Closing the handle ends the lock, as the end of the process does.
    if (handle_ != nullptr) CloseHandle(handle_);
}

#else

RootLock::RootLock(const std::filesystem::path& root) {
    std::filesystem::path file = root / kLockName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason_ = std::strerror(errno);
        return;
    }
    // flock, not fcntl: a record lock would be dropped by closing any other
    // descriptor of the file in this process.
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            outcome_ = Outcome::InUse;
        } else {
            reason_ = std::strerror(error);
        }
        return;
    }
    fd_ = fd;
    outcome_ = Outcome::Held;
}

RootLock::~RootLock() {
    if (fd_ >= 0) ::close(fd_);
}

#endif

}  // namespace hostsim
