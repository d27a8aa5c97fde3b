// [x] scripts and an interactive console, line by line
#include "script.h"

#include "host.h"
#include "text_file.h"

namespace hostsim {

ScriptEnd runScript(Host& host, std::istream& lines, const std::string& name, bool interactive) {
    std::string line;
    for (int number = 1;; ++number) {
        // The prompt is not console output: standard output stays the console alone.
        if (interactive) host.err() << "> " << std::flush;
        if (!std::getline(lines, line)) break;
        // Editors on the game's platform like to start a text file with a byte-order mark.
        std::string_view text = number == 1 ? withoutByteOrderMark(line) : line;
        if (auto error = host.console().execute(text)) {
            host.err() << "hostsim: " << name << ':' << number << ": " << *error << '\n';
            if (!interactive) return ScriptEnd::Failed;
        }
        host.out().flush();
    }
    if (interactive) host.err() << '\n';
    return ScriptEnd::Finished;
}

}  // namespace hostsim
