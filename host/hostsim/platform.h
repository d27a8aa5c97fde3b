// What hostsim asks of the operating system beyond standard C++.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hostsim {

// The plugin built beside this program: libBrawlkeeper.so on Linux,
// Brawlkeeper.dll on Windows.
std::filesystem::path defaultPlugin(const char* argv0);
// The program's arguments, argv[0] first, as UTF-8: on Windows read again
// from the wide command line, since argv holds them in the system code page.
std::vector<std::string> utf8Arguments(int argc, char** argv);
// The console is the same bytes on every platform: standard output and error
// are written as they are (LF line ends), in UTF-8. Standard output is
// written through a ConsoleOutput, so that its failures are seen.
void prepareStandardStreams();
// Stop signals (SIGINT, SIGTERM, SIGHUP, SIGPIPE; on Windows the console's
// close event too) ask the running script to stop; a wait for input ends
// when one comes.
void stopOnSignals();
// The file descriptor of standard input.
int standardInputDescriptor();
// True when standard input is a terminal, so the script reader prompts.
bool standardInputIsTerminal();

}  // namespace hostsim
