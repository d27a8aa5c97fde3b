// [x] scripts and an interactive console, line by line
#include "script.h"

#include "host.h"

namespace hostsim {

ScriptEnd runScript(Host& host, std::istream& lines, const std::string& name, bool interactive) {
    std::string line;
    for (int number = 1;; ++number) {
        if (interactive) host.out() << "> " << std::flush;
        if (!std::getline(lines, line)) break;
        if (auto error = host.console().execute(line)) {
            host.err() << "hostsim: " << name << ':' << number << ": " << *error << '\n';
            if (!interactive) return ScriptEnd::Failed;
        }
        host.out().flush();
    }
    if (interactive) host.out() << '\n';
    return ScriptEnd::Finished;
}

}  // namespace hostsim
