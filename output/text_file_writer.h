// The one way the plugin writes a file, and the one place a failed write is
// reported. A file whose new text is at least as long as what the plugin
// last left in it is cut to that length first (a length it has, unless
// another program changed it) and then written over in place, so a reader
// finds the old text or the new one and never an empty file (Linux lets a
// read that overlaps the write's copy find some of each). A shorter text is
// written after truncating, as it must be: between those two calls the file
// is empty. It stays the same file throughout: no temporary file, no rename.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "plugin/host.h"

namespace brawlkeeper {

// What the plugin knows of one file it keeps writing.
struct TextFile {
    std::filesystem::path path;
    // The length of the file after the plugin's last write to it; unknown at
    // first and after a failure, when the open itself is asked.
    std::optional<std::size_t> length = {};
    // The last write failed and was reported.
    bool failing = false;
};

// The error the writes below give for a path that holds something other than
// a regular file (a FIFO, a device, a socket), which no errno names.
inline constexpr int kNotARegularFile = -1;

// Replaces the file's content with text. Returns 0, or the system's error
// number of the step that failed. Reports nothing.
int writeTextFile(TextFile& file, std::string_view text);

// Appends rest at the end of the file, with header before it when the file
// is empty (or new), in one write where the system allows. What was written
// is taken off the front of rest, so that the next try completes it; when
// the write stopped inside the header, rest stays whole and *headerLeft (if
// given) is the end of the header the file still lacks. 0 on success, else
// the system's error number. Reports nothing.
int appendTextFile(TextFile& file, std::string_view header, std::string_view& rest,
                   std::string_view* headerLeft = nullptr);

// Where the outcome of writes is reported: the plugin's console while it is
// loaded, null before and after.
void setWriteConsole(CVarManagerWrapper* console);

// The reason of a write's failure, as the console gives it.
std::string writeErrorText(int error);

// One line on the console write outcomes go to, when there is one.
void logWriteNote(const std::string& text);

// Reports a write's outcome once per change: the first failure of a file
// after a success (or at its first write) as "cannot write <name>: <reason>",
// the next success as "<name> written again"; nothing in between.
void reportWrite(TextFile& file, int error);

}  // namespace brawlkeeper
