// [x] a file replaced whole through a temporary file, flushed to disk before
//     and after the rename
// [ ] the real host's own way of saving its config
#include "file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <share.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <system_error>

namespace hostsim {

namespace {

std::function<ReplaceFault(ReplaceStep)> injectedFault;

ReplaceFault faultFor(ReplaceStep step) {
    return injectedFault ? injectedFault(step) : ReplaceFault{};
}

#ifdef _WIN32
int createFile(const std::filesystem::path& path) {
    int fd = -1;
    errno_t error = _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY,
                              _SH_DENYWR, _S_IREAD | _S_IWRITE);
    if (error != 0) errno = error;
    return error == 0 ? fd : -1;
}
long long writeSome(int fd, const char* data, std::size_t size) {
    return _write(fd, data, static_cast<unsigned>(size));
}
int flushFile(int fd) {
    return _commit(fd);
}
int closeFile(int fd) {
    return _close(fd);
}
// Windows makes a rename durable with the file's own flush; it has no
// handle for a folder to flush.
int flushFolder(const std::filesystem::path&) {
    return 0;
}
#else
int createFile(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}
long long writeSome(int fd, const char* data, std::size_t size) {
    return ::write(fd, data, size);
}
int flushFile(int fd) {
    return ::fsync(fd);
}
int closeFile(int fd) {
    return ::close(fd);
}
int flushFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int flushed = ::fsync(fd);
    int error = errno;
    ::close(fd);
    errno = error;
    return flushed;
}
#endif

std::string reasonOf(int error) {
    return std::strerror(error);
}

// Every byte, through short writes and interruptions; 0 or the error number.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ReplaceFault fault = faultFor(ReplaceStep::Write);
        std::size_t size = fault.shortWrite ? (bytes.size() + 1) / 2 : bytes.size();
        long long written = -1;
        if (fault.error != 0) {
            errno = fault.error;
        } else {
            written = writeSome(fd, bytes.data(), size);
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Runs a step's call unless the test fails it; 0 or the error number.
template <typename Call>
int run(ReplaceStep step, Call call) {
    if (int error = faultFor(step).error; error != 0) return error;
    return call() == 0 ? 0 : errno;
}

}  // namespace

std::optional<std::string> replaceFile(const std::filesystem::path& path, std::string_view bytes,
                                       std::optional<std::filesystem::perms> permissions) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    auto failed = [&](int error) -> std::optional<std::string> {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return reasonOf(error);
    };

    int fd = -1;
    int error = 0;
    if ((error = run(ReplaceStep::Create, [&] { return (fd = createFile(temporary)) < 0; })) != 0) {
        return reasonOf(error);
    }
    error = writeAll(fd, bytes);
    if (error == 0) error = run(ReplaceStep::FlushFile, [&] { return flushFile(fd); });
    // Closed whatever happened, also when a test fails the close: a failing
    // close may be the write's own failure, reported late.
    int closed = closeFile(fd) == 0 ? 0 : errno;
    if (int injected = faultFor(ReplaceStep::Close).error; injected != 0) closed = injected;
    if (error == 0) error = closed;
    if (error != 0) return failed(error);

    if (permissions) {
        std::error_code ignored;
        std::filesystem::permissions(temporary, *permissions, ignored);
    }
    std::error_code renamed;
    if ((error = run(ReplaceStep::Rename, [&] {
             std::filesystem::rename(temporary, path, renamed);
             return renamed ? -1 : 0;
         })) != 0) {
        // std::filesystem reports in its own error codes, not in errno.
        if (renamed) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return renamed.message();
        }
        return failed(error);
    }
    error = run(ReplaceStep::FlushFolder, [&] { return flushFolder(path.parent_path()); });
    // Some file systems cannot flush a folder (EINVAL); what they hold is as
    // safe as it gets there.
    if (error != 0 && error != EINVAL) return reasonOf(error);
    return std::nullopt;
}

std::filesystem::path linkTarget(std::filesystem::path path) {
    // As many links as the system follows itself.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) break;
        std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

void setReplaceFault(std::function<ReplaceFault(ReplaceStep)> fault) {
    injectedFault = std::move(fault);
}

}  // namespace hostsim
