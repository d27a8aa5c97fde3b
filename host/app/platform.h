// What a host program asks of the operating system beyond standard C++.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hostsim {

// The plugin library's file name: libBrawlkeeper.so on Linux, Brawlkeeper.dll
// on Windows.
#ifdef _WIN32
inline constexpr const char* kPluginFileName = "Brawlkeeper.dll";
#else
inline constexpr const char* kPluginFileName = "libBrawlkeeper.so";
#endif
// The folder of the running program's own file (argv0's folder when the
// system cannot say).
std::filesystem::path programFolder(const char* argv0);
// The plugin for a program in programFolder: the one beside it (a build
// folder, the Windows download), else the one in ../lib/brawlkeeper (the Linux
// download, with the program in bin/); the one beside it when neither is
// there, so that the failure to load names the first place looked in.
std::filesystem::path pluginNear(const std::filesystem::path& programFolder);
// pluginNear(programFolder(argv0)).
std::filesystem::path defaultPlugin(const char* argv0);
// The program's arguments, argv[0] first, as UTF-8: on Windows read again
// from the wide command line, since argv holds them in the system code page.
std::vector<std::string> utf8Arguments(int argc, char** argv);
// The console is the same bytes on every platform: standard output and error
// are written as they are (LF line ends), in UTF-8. Standard output is
// written through a ConsoleOutput, so that its failures are seen; program
// names the program in its report.
void prepareStandardStreams(std::string_view program);
// Stop signals (SIGINT, SIGTERM, SIGHUP, SIGPIPE; on Windows the console's
// close event too) ask the run to stop (requestStop); a wait for input in a
// StoppableInput ends when one comes.
void stopOnSignals();
// The file descriptor of standard input.
int standardInputDescriptor();
// True when standard input is a terminal, so that a console prompts.
bool standardInputIsTerminal();

}  // namespace hostsim
