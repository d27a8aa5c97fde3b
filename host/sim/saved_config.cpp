// [x] saving flagged variables on exit and replaying them after onLoad
// [ ] the real host's binds and other cfg files
#include "saved_config.h"

#include <fstream>

#include "host.h"
#include "utf8_path.h"

namespace hostsim {

std::filesystem::path savedConfigPath(const Host& host) {
    return host.options().rootFolder / "cfg" / "config.cfg";
}

void runSavedConfig(Host& host) {
    std::ifstream in(savedConfigPath(host));
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (auto error = host.console().execute(line)) {
            host.err() << "hostsim: " << utf8Text(savedConfigPath(host)) << ':' << number << ": "
                       << *error << '\n';
        }
    }
}

void writeSavedConfig(Host& host) {
    std::filesystem::path path = savedConfigPath(host);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        host.err() << "hostsim: cannot write " << utf8Text(path) << '\n';
        return;
    }
    for (const CVarRecord* variable : host.console().variables()) {
        if (!variable->save) continue;
        if (variable->value.find_first_of("\r\n") != std::string::npos) {
            host.err() << "hostsim: " << variable->name
                       << " is not saved: its value holds a line break\n";
            continue;
        }
        out << variable->name << ' ' << quoteWord(variable->value) << '\n';
    }
    out.close();
    if (!out) host.err() << "hostsim: cannot write " << utf8Text(path) << '\n';
}

}  // namespace hostsim
