#include "game_connection.h"

namespace brawlkeeper_app {

GameConnection::GameConnection(boost::asio::io_context& io,
                               const stats_api_link::StatsApiAddress& address, hostsim::Host& host)
    : host_(host),
      world_(host),
      pipeline_(world_, [this](const std::string& line) { say(line); }),
      link_(io, address, *this) {}

void GameConnection::say(std::string_view line) {
    // Flushed at once: whoever reads the console sees the game come and go.
    host_.out() << line << std::endl;
    if (!afterFirstWait_.empty() && line.starts_with("stats api: waiting for the game")) {
        host_.out() << afterFirstWait_ << std::endl;
        afterFirstWait_.clear();
    }
}

// What the plugin said while it took the game's messages ("null receiver",
// a stream file it cannot write) is seen at once, not at the next line of
// the program's own; with nothing said, the flush writes nothing.
void GameConnection::onBytes(std::string_view bytes) {
    pipeline_.readBytes(bytes);
    host_.out().flush();
}

void GameConnection::onMessage(std::string_view message) {
    pipeline_.readMessage(message);
    host_.out().flush();
}

}  // namespace brawlkeeper_app
