// Runs console lines the way hostsim does: one line at a time, with
// "hostsim: <script>:<line>: <what is wrong>" for a line that cannot run.
#pragma once

#include <istream>
#include <string>

namespace hostsim {

class Host;

enum class ScriptEnd { Finished, Failed };

// In a script the first bad line ends the run; interactively the session goes on.
ScriptEnd runScript(Host& host, std::istream& lines, const std::string& name, bool interactive);

}  // namespace hostsim
