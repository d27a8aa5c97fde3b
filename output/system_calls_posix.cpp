// [x] the file writer's calls and the local time, on POSIX systems
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "output/file_faults.h"
#include "output/system_calls.h"
#include "output/text_file_writer.h"

namespace brawlkeeper::system_calls {

namespace {

bool isRegular(int fd) {
    struct stat status;
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

// Never waits: a FIFO in a file's place would hold the game thread in open()
// until some program read it (without a reader it fails at once with ENXIO),
// and a terminal must not become the game's. Whether it opened a regular
// file is left to the next call the writer makes, which asks anyway: a
// system call costs about as much as the write itself.
int openFile(const std::filesystem::path& path, bool append) {
    if (failedByTest(FileCall::Open)) return -1;
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (append ? O_APPEND : 0);
    int fd = ::open(path.c_str(), flags, 0666);
    // What a FIFO with no reader, a socket or an absent device answers.
    if (fd < 0 && errno == ENXIO) errno = kNotARegularFile;
    return fd;
}

long long fileSize(int fd) {
    if (failedByTest(FileCall::Size)) return -1;
    struct stat status;
    if (::fstat(fd, &status) != 0) return -1;
    if (!S_ISREG(status.st_mode)) {
        errno = kNotARegularFile;
        return -1;
    }
    return static_cast<long long>(status.st_size);
}

long long writeSome(int fd, const char* data, std::size_t size) {
    return writeAsTestSays(data, size, [fd](const char* bytes, std::size_t count) -> long long {
        return ::write(fd, bytes, count);
    });
}

long long writtenLength(int, std::size_t size) {
    return static_cast<long long>(size);
}

// Only a regular file can be cut: a FIFO, a socket or a device answers
// EINVAL, and nothing has been sent to it yet.
bool resize(int fd, long long length) {
    if (failedByTest(FileCall::Resize)) return false;
    if (::ftruncate(fd, static_cast<off_t>(length)) == 0) return true;
    if (errno == EINVAL && !isRegular(fd)) errno = kNotARegularFile;
    return false;
}

int closeFile(int fd) {
    int closed = ::close(fd);
    // The descriptor is gone either way, as after a real failing close.
    return failedByTest(FileCall::Close) ? -1 : closed;
}

std::tm localTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

}  // namespace brawlkeeper::system_calls
