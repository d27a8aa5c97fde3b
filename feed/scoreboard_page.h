// The pages built into the library, so that they need nothing from disk or
// the network: the scoreboard at "/" (feed/scoreboard_page.html) and the
// night's standings at "/night" (feed/night_page.html).
#pragma once

#include <string_view>

namespace brawlkeeper::feed {

std::string_view scoreboardPage();
std::string_view nightPage();

}  // namespace brawlkeeper::feed
