// [x] whole-file reads with the errno reason, folders refused
// [ ] encodings other than UTF-8
#include "file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

namespace hostsim {

namespace {

#ifdef _WIN32
// Binary, so the bytes are the file's own: the script reader deals with CR LF.
int openForReading(const std::filesystem::path& file) {
    return ::_wopen(file.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
int readSome(int fd, char* buffer, unsigned size) {
    return ::_read(fd, buffer, size);
}
#else
int openForReading(const std::filesystem::path& file) {
    return ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
}
ssize_t readSome(int fd, char* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}
#endif

}  // namespace

std::optional<std::string> readWholeFile(const std::filesystem::path& file, std::string* content) {
#ifdef _WIN32
    // Windows refuses to open a folder as a file with "Permission denied";
    // the reason given is the one Linux gives.
    std::error_code ignored;
    if (std::filesystem::is_directory(file, ignored)) return std::strerror(EISDIR);
#endif
    int fd = openForReading(file);
    if (fd < 0) return std::strerror(errno);
#ifndef _WIN32
    struct stat info {};
    // A folder opens fine for reading on this platform; only read() refuses it.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return std::strerror(EISDIR);
    }
#endif
    content->clear();
    char buffer[65536];
    while (true) {
        auto got = readSome(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            std::string reason = std::strerror(errno);
            ::close(fd);
            return reason;
        }
        content->append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return std::nullopt;
}

std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (text.substr(0, mark.size()) == mark) text.remove_prefix(mark.size());
    return text;
}

}  // namespace hostsim
