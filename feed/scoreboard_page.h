// The scoreboard page served at "/": feed/scoreboard_page.html, compiled
// into the library so that it needs nothing from disk or the network.
#pragma once

#include <string_view>

namespace brawlkeeper::feed {

std::string_view scoreboardPage();

}  // namespace brawlkeeper::feed
