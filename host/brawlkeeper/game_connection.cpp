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
}

}  // namespace brawlkeeper_app
