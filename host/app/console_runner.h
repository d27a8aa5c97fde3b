// Runs console lines the way both host programs do: one line at a time, with
// "<program>: <input>:<line>: <what is wrong>" for a line that cannot run.
#pragma once

#include <istream>
#include <string>
#include <string_view>

namespace hostsim {

class Host;

// One line of a console input, numbered from 1 within it.
struct ConsoleLine {
    std::string text;
    int number = 1;
    // Longer than a console line may be (readConsoleLine): the text is only
    // its start, and the line cannot run.
    bool tooLong = false;
};

// Runs one line against the host's console. A line that cannot run is
// reported on the host's error stream, naming the program, the input (a
// script's name, "-" for standard input) and the line's number, and gives
// false. The first line may start with a byte-order mark, which is skipped.
// A line too long to run is reported with its start: "line N is longer
// than 1 MiB: skipped". Flushes the console after the line, so that a
// reader sees its answer at once.
bool runConsoleLine(Host& host, std::string_view input, const ConsoleLine& line);

enum class ScriptEnd { Finished, Failed, Stopped };

struct ScriptStyle {
    bool prompt = false;         // "> " on the error stream before each line, as at a terminal
    bool badLineEndsRun = true;  // a script's first bad line ends it; else the run goes on
};

// Runs every line of an input; a stop ends it between two lines.
ScriptEnd runScript(Host& host, std::istream& lines, const std::string& name, ScriptStyle style);

}  // namespace hostsim
