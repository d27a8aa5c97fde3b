#include "score/score_table.h"

#include <map>
#include <string>

namespace brawlkeeper {

namespace {

// Built once when the library is loaded; never changed.
const std::map<std::string, StatKind, std::less<>> EventKindTable = {
    {"Demolish", StatKind::Demolitions},
    {"Demolition", StatKind::Exterminations},
    {"Goal", StatKind::Goals},
};

}  // namespace

std::optional<StatKind> lookupEventKind(std::string_view eventName) {
    auto found = EventKindTable.find(eventName);
    if (found == EventKindTable.end()) return std::nullopt;
    return found->second;
}

}  // namespace brawlkeeper
