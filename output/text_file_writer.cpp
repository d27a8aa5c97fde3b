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

// Writes text from the start of an open file that is at most as long as
// text, so that the file then ends where text does. Returns 0 or the error
// number; the file is closed either way.
int fill(int fd, std::string_view text, std::size_t& length) {
    int error = 0;
    long long end = -1;
    if (std::string_view rest = text; !writeAll(fd, rest)) {
        error = errno;
    } else if ((end = writtenLength(fd, text.size())) < 0) {
        error = errno;
    }
    if (closeFile(fd) != 0 && error == 0) error = errno;
    if (error == 0) length = static_cast<std::size_t>(end);
    return error;
}

// Makes an open file no longer than size bytes before anything is written
// to it, so that size bytes written from its start leave it whole, with no
// cut after. A file that cannot outlast them keeps its old bytes until the
// new ones cover them; a longer one is emptied first, since the new text
// over it would show a reader a mix until a cut. The one call this takes
// (the file's length asked, or a cut) is also the call that refuses a FIFO,
// a socket or a device in the file's place, before anything is sent to it:
// a rewrite makes no more calls than a plain one. Returns 0 or the error
// number.
int makeNoLongerThan(int fd, std::optional<std::size_t> known, std::size_t size) {
    if (!known) {
        // The first write to a file (or the first after a failure) asks the
        // open file how long it is: one call, once.
        long long length = fileSize(fd);
        if (length < 0) return errno;
        if (static_cast<unsigned long long>(length) <= size) return 0;
        return resize(fd, 0) ? 0 : errno;
    }
    // The file is as long as the last write left it, unless another program
    // changed it since: the cut makes sure.
    long long cut = *known > size ? 0 : static_cast<long long>(*known);
    return resize(fd, cut) ? 0 : errno;
}

}  // namespace

int writeTextFile(TextFile& file, std::string_view text) {
    std::optional<std::size_t> known = file.length;
    // Unknown again until this write has succeeded.
    file.length.reset();
    int fd = openFile(file.path, false);
    if (fd < 0) return errno;
    if (int error = makeNoLongerThan(fd, known, text.size()); error != 0) {
        closeFile(fd);
        return error;
    }
    std::size_t length = 0;
    int error = fill(fd, text, length);
    if (error == 0) file.length = length;
    return error;
}

int appendTextFile(TextFile& file, std::string_view header, std::string_view& rest,
                   std::string_view* headerLeft) {
    if (headerLeft != nullptr) *headerLeft = {};
    int fd = openFile(file.path, true);
    if (fd < 0) return errno;
    // Asked even without a header: it is also what refuses a file that is
    // not a regular one.
    long long size = fileSize(fd);
    if (size < 0) {
        int error = errno;
        closeFile(fd);
        return error;
    }
    std::string bytes;
    std::string_view unwritten = rest;
    if (!header.empty() && size == 0) {
        bytes.reserve(header.size() + rest.size());
        bytes.append(header).append(rest);
        unwritten = bytes;
    }
    int error = writeAll(fd, unwritten) ? 0 : errno;
    if (closeFile(fd) != 0 && error == 0) error = errno;
    // What is in the file stays there: only the rest is tried again, and the
    // end of a header the file took only part of.
    if (unwritten.size() > rest.size()) {
        if (headerLeft != nullptr)
            *headerLeft = header.substr(header.size() + rest.size() - unwritten.size());
    } else {
        rest.remove_prefix(rest.size() - unwritten.size());
    }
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
