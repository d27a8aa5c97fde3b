#include "brawlkeeper_process.h"

#include <csignal>
#include <stdexcept>
#include <vector>

#include "harness.h"

namespace bwkbench {

namespace {

// The status a run stopped by SIGTERM ends with, its settings saved.
constexpr int kStoppedByTerm = 143;

}  // namespace

BrawlkeeperProcess::BrawlkeeperProcess(const fs::path& root, const std::string& statsApi,
                                       std::uint16_t feedPort)
    : outputFile_(root / "brawlkeeper.out") {
    fs::create_directories(root / "cfg");
    bwktest::writeFile(root / "cfg" / "config.cfg",
                       "bwk_enable \"1\"\nbwk_feed_port \"" + std::to_string(feedPort) + "\"\n");
    // The game's config named, so that the user's own is never looked for.
    process_.emplace(
        std::vector<std::string>{BWK_BRAWLKEEPER_PATH, "--root", root.string(), "--stats-api",
                                 statsApi, "--no-console", "--game-config", root.string()},
        outputFile_);
}

std::string BrawlkeeperProcess::output() const {
    return bwktest::readFile(outputFile_).value_or("");
}

void BrawlkeeperProcess::stop() {
    if (!process_) return;
    std::optional<int> status = process_->stop(SIGTERM);
    process_.reset();
    if (!status) throw std::runtime_error("brawlkeeper did not end on SIGTERM:\n" + output());
    if (*status != kStoppedByTerm) {
        throw std::runtime_error("brawlkeeper ended with status " + std::to_string(*status) +
                                 ":\n" + output());
    }
}

}  // namespace bwkbench
