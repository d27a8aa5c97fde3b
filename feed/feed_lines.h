// Which console lines the live feed runs for a client (POST /command): a
// line whose first word is one of the plugin's own variables or commands,
// with words the plugin can take. The words come split as a console splits
// them (feed/feed_requests.h); this judges them against the plugin's rows.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brawlkeeper {

// Why the plugin would not take these words as a line (a few words for the
// client), or nullopt when it would. Reads only constant tables: any thread.
std::optional<std::string> refuseFeedLine(const std::vector<std::string>& words);

}  // namespace brawlkeeper
