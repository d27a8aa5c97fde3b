// Where the live page of a running brawlkeeper is: its port, kept in a file
// of the root while the page is up, so that `brawlkeeper --send` finds the
// page that serves now, even after the port moved during the run. The file
// is written when the page comes up or moves, removed when it closes, when it
// cannot be had on a new port and at the run's end; a run that ended without
// its end (killed, a power cut) leaves it behind, and the next run on the
// root removes it at its start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>

namespace brawlkeeper_app {

// ROOT/page-port.txt: the port in decimal and a line end.
std::filesystem::path feedPortFile(const std::filesystem::path& root);

// What a line of the console says of the live page: its port when the plugin
// says it serves ("[Brawlkeeper] feed: http://127.0.0.1:PORT/"), 0 when it
// cannot listen on a new port (the old page closed before it tried), nullopt
// for any other line.
std::optional<int> feedPortAnnounced(std::string_view line);

class FeedPortFile {
  public:
    // Removes a file left behind: make it only once the root's lock is held.
    // A file that cannot be written or removed is reported on err, and the
    // run goes on.
    FeedPortFile(std::filesystem::path file, std::ostream& err);
    // Removes the file, if this run wrote it.
    ~FeedPortFile();
    FeedPortFile(const FeedPortFile&) = delete;
    FeedPortFile& operator=(const FeedPortFile&) = delete;

    // The page serves on port; 0: it is closed.
    void pageAt(int port);

  private:
    void remove();

    std::filesystem::path file_;
    std::ostream& err_;
    int port_ = 0;
};

// The port `--send` talks to on the root: the running page's, else the
// saved settings' (when it is not 0), else the first run's 8950.
std::uint16_t portToSendTo(const std::filesystem::path& root);

}  // namespace brawlkeeper_app
