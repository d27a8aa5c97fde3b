// brawlkeeper as built beside the benchmarks, run as a player runs it: a
// program of its own, over a root folder of its own, reading a fake game.
// Its saved settings switch the board on and serve the live page on a port
// the benchmark chose, so that it never reaches for the first run's port.
// It reads no console; it ends on SIGTERM, as from a service manager.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "child_process.h"

namespace bwkbench {

namespace fs = std::filesystem;

class BrawlkeeperProcess {
  public:
    // Starts it over ROOT (made if missing), reading STATS_API
    // ("tcp://127.0.0.1:PORT"), its live page on FEED_PORT. Its console
    // output goes to ROOT/brawlkeeper.out. Throws when it cannot start.
    BrawlkeeperProcess(const fs::path& root, const std::string& statsApi, std::uint16_t feedPort);

    // The processor time it has used so far, user and system, all its
    // threads, in the scheduler's nanoseconds (ChildProcess::cpuSeconds).
    double cpuSeconds() const { return process_->cpuSeconds(); }
    // The same for its main thread alone: the one that reads the game and
    // makes every plugin call. The rest is the live page's thread.
    double mainThreadCpuSeconds() const { return process_->mainThreadCpuSeconds(); }
    // Its console output so far.
    std::string output() const;
    // Sends SIGTERM and waits for its end; throws unless it ends as a
    // stopped run does (it saves its settings first), within ten seconds.
    void stop();

  private:
    fs::path outputFile_;
    // Killed, if it still runs, when the benchmark lets it go.
    std::optional<ChildProcess> process_;
};

}  // namespace bwkbench
