// [x] scripts and an interactive console, line by line
// [x] stopping between two lines
// [x] one line at a time, for a program whose lines come from another thread
#include "console_runner.h"

#include <cstdio>

#include "console_lines.h"
#include "file_reading.h"
#include "host.h"
#include "stop_signals.h"

namespace hostsim {

namespace {

// A line's start as the report shows it: control bytes written as \xNN, so
// that a binary file piped in cannot garble the terminal.
std::string shownStart(std::string_view start) {
    std::string shown;
    for (char c : start) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            shown += c;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        shown += escaped;
    }
    return shown;
}

}  // namespace

bool runConsoleLine(Host& host, std::string_view input, const ConsoleLine& line) {
    if (line.tooLong) {
        host.err() << host.options().program << ": " << input << ':' << line.number << ": line "
                   << line.number << " is longer than 1 MiB: skipped (it starts \""
                   << shownStart(line.text) << "\")\n";
        host.out().flush();
        return false;
    }
    // Editors on the game's platform like to start a text file with a byte-order mark.
    std::string_view text = line.number == 1 ? withoutByteOrderMark(line.text) : line.text;
    auto error = host.console().execute(text);
    if (error) {
        host.err() << host.options().program << ": " << input << ':' << line.number << ": "
                   << *error << '\n';
    }
    host.out().flush();
    return !error;
}

ScriptEnd runScript(Host& host, std::istream& lines, const std::string& name, ScriptStyle style) {
    ConsoleLine line;
    for (line.number = 1;; ++line.number) {
        if (stopSignal() != 0) return ScriptEnd::Stopped;
        // The prompt is not console output: standard output stays the console alone.
        if (style.prompt) host.err() << "> " << std::flush;
        if (!readConsoleLine(lines, line)) break;
        // A line read while the stop came may be cut short; it never started.
        if (stopSignal() != 0) return ScriptEnd::Stopped;
        if (!runConsoleLine(host, name, line) && style.badLineEndsRun) return ScriptEnd::Failed;
    }
    if (stopSignal() != 0) return ScriptEnd::Stopped;
    if (style.prompt) host.err() << '\n';
    return ScriptEnd::Finished;
}

}  // namespace hostsim
