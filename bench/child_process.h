// A program the benchmarks start and measure: its processor time read from
// /proc, its end waited for. Destroyed while it still runs, it is killed.
#pragma once

#include <sys/types.h>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bwkbench {

class ChildProcess {
  public:
    // Starts ARGV[0] with ARGV, standard input from /dev/null (or, with
    // inputPipe, a pipe that stays open until the end) and standard output and
    // error to OUTPUT_FILE (or /dev/null). Throws when it cannot.
    ChildProcess(const std::vector<std::string>& argv,
                 const std::optional<std::filesystem::path>& outputFile, bool inputPipe = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The processor time it has used so far, user and system, all its
    // threads: utime + stime of /proc/PID/stat, in steps of a clock tick.
    double cpuSeconds() const;
    // The same for its main thread alone.
    double mainThreadCpuSeconds() const;

    // Writes to its standard input's pipe; throws when it cannot.
    void type(const std::string& text);

    // Sends SIGNAL and waits up to ten seconds for its end: its exit status,
    // or 128 + the signal that ended it; nothing when it did not end.
    std::optional<int> stop(int signal);

  private:
    pid_t pid_ = -1;
    int input_ = -1;  // the pipe's end that writes its standard input
};

}  // namespace bwkbench
