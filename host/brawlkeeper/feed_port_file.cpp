/*
 * Passes the live page's port from a running brawlkeeper to a later --send through a small file in
 * the root. Console lines are turned into a port, 0 or nothing by feedPortAnnounced, and
 * FeedPortFile writes or removes the file to match. On the sending side, portToSendTo reads that
 * file first and falls back on the saved settings.
 */
#include "feed_port_file.h"

#include <algorithm>
#include <string>

#include "cvar_values.h"
#include "file_reading.h"
#include "file_replacement.h"
#include "saved_config.h"
#include "tcp_port.h"
#include "utf8_path.h"

namespace fs = std::filesystem;

namespace brawlkeeper_app {

namespace {

constexpr std::uint16_t kFirstRunPort = 8950;

// A port and nothing else but a line end.
std::optional<std::uint16_t> readPort(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return tcpPortOf(text);
}

}  // namespace

fs::path feedPortFile(const fs::path& root) {
    return root / "page-port.txt";
}

std::optional<int> feedPortAnnounced(std::string_view line) {
    constexpr std::string_view kServes = "[Brawlkeeper] feed: http://127.0.0.1:";
    constexpr std::string_view kCannotListen = "[Brawlkeeper] feed: cannot listen on 127.0.0.1:";
    if (line.starts_with(kCannotListen)) return 0;
    if (!line.starts_with(kServes)) return std::nullopt;
    line.remove_prefix(kServes.size());
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // The closing slash must be there, so a line cut short within the port is not taken for a
    // shorter one: "8950/" gives 8950, "895" nothing.
    if (!line.ends_with('/')) return std::nullopt;
    line.remove_suffix(1);
    if (auto port = readPort(line)) return *port;
    return std::nullopt;
}

FeedPortFile::FeedPortFile(fs::path file, std::ostream& err) : file_(std::move(file)), err_(err) {
    remove();
}

FeedPortFile::~FeedPortFile() {
    if (port_ != 0) remove();
}

void FeedPortFile::pageAt(int port) {
    // port_ starts at 0, so a closing reported before any page was up touches nothing, and a
    // repeated port is not written again.
    if (port == port_) return;
    port_ = port;
    if (port == 0) {
        remove();
        return;
    }
    if (auto reason = hostsim::replaceFile(file_, std::to_string(port) + "\n", std::nullopt)) {
        err_ << "brawlkeeper: cannot write " << hostsim::utf8Text(file_) << ": " << *reason << "\n";
    }
}

void FeedPortFile::remove() {
    std::error_code error;
    fs::remove(file_, error);
    if (error) {
        err_ << "brawlkeeper: cannot remove " << hostsim::utf8Text(file_) << ": " << error.message()
             << "\n";
    }
}

std::uint16_t portToSendTo(const fs::path& root) {
    std::string text;
    // A false result means the file was read. Text that is no port falls through to the settings,
    // as a missing file does.
    if (!hostsim::readWholeFile(feedPortFile(root), &text)) {
        if (auto port = readPort(text)) return *port;
    }
    if (auto saved = hostsim::savedTextIn(root, "bwk_feed_port")) {
        // Held to the variable's bounds, as its replay would hold it.
        int port = std::clamp(hostsim::readInt(*saved), 0, 65535);
        // The clamp above makes the cast lossless: a saved 70000 becomes 65535, and -5 becomes 0,
        // which is passed over.
        if (port != 0) return static_cast<std::uint16_t>(port);
    }
    return kFirstRunPort;
}

}  // namespace brawlkeeper_app
