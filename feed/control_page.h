// The control page served at "/control": feed/control_page.html, compiled
// into the library as the scoreboard page is. It changes the board only
// through POST /command, as a console line would.
#pragma once

#include <string_view>

namespace brawlkeeper::feed {

std::string_view controlPage();

}  // namespace brawlkeeper::feed
