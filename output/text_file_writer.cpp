#include "output/text_file_writer.h"

#include <cerrno>
#include <cstring>

#include "output/system_calls.h"
#include "plugin/console_says.h"

namespace brawlkeeper {

namespace {

using namespace system_calls;

CVarManagerWrapper* writeConsole = nullptr;

// Writes every byte of text, through interrupted and short writes; what was
// written is taken off text, so that after a failure it holds the rest.
bool writeAll(int fd, std::string_view& text) {
    while (!text.empty()) {
        long long written = writeSome(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Writes text into an open file, cutting the rest off unless it was truncated
// first. Returns 0 or the error number; the file is closed either way.
int fill(int fd, std::string_view text, bool truncate, std::size_t& length) {
    int error = 0;
    long long end = -1;
    if (std::string_view rest = text; !writeAll(fd, rest)) {
        error = errno;
    } else if ((end = writtenLength(fd, text.size())) < 0) {
        error = errno;
    } else if (!truncate && !resize(fd, end)) {
        error = errno;
    }
    if (closeFile(fd) != 0 && error == 0) error = errno;
    if (error == 0) length = static_cast<std::size_t>(end);
    return error;
}

}  // namespace

int writeTextFile(TextFile& file, std::string_view text) {
    std::optional<std::size_t> known = file.length;
    // Unknown again until this write has succeeded.
    file.length.reset();
    // In place only when the old content cannot outlast the new one: a shorter
    // text written over a longer one shows a reader a mix until the cut.
    bool truncate = known && *known > text.size();
    int fd = openFile(file.path, truncate, false);
    if (fd < 0) return errno;
    if (!known) {
        // The first write to a file (or the first after a failure) asks the
        // open file how long it is: one call, once.
        long long size = fileSize(fd);
        if (size < 0 || static_cast<unsigned long long>(size) > text.size()) {
            if (!resize(fd, 0)) {
                int error = errno;
                closeFile(fd);
                return error;
            }
            truncate = true;
        }
    }
    std::size_t length = 0;
    int error = fill(fd, text, truncate, length);
    if (error == 0) file.length = length;
    return error;
}

int appendTextFile(TextFile& file, std::string_view header, std::string& rest) {
    int fd = openFile(file.path, false, true);
    if (fd < 0) return errno;
    std::string bytes;
    std::string_view unwritten = rest;
    if (!header.empty()) {
        long long size = fileSize(fd);
        if (size < 0) {
            int error = errno;
            closeFile(fd);
            return error;
        }
        if (size == 0) {
            bytes.reserve(header.size() + rest.size());
            bytes.append(header).append(rest);
            unwritten = bytes;
        }
    }
    int error = writeAll(fd, unwritten) ? 0 : errno;
    if (closeFile(fd) != 0 && error == 0) error = errno;
    // What is in the file stays there: only the rest is tried again.
    rest.assign(unwritten);
    return error;
}

void setWriteConsole(CVarManagerWrapper* console) {
    writeConsole = console;
}

std::string writeErrorText(int error) {
    return error == kNotARegularFile ? "not a regular file" : std::strerror(error);
}

void logWriteNote(const std::string& text) {
    if (writeConsole != nullptr) say(*writeConsole, text);
}

void reportWrite(TextFile& file, int error) {
    if ((error != 0) == file.failing) return;
    file.failing = error != 0;
    std::string name = file.path.filename().string();
    if (error != 0) {
        logWriteNote("cannot write " + name + ": " + writeErrorText(error));
    } else {
        logWriteNote(name + " written again");
    }
}

}  // namespace brawlkeeper
