#include "feed/night_standings.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>

#include "feed/state_json.h"
#include "output/history_file.h"
#include "plugin/console_says.h"
#include "score/change_notice.h"

namespace brawlkeeper {

namespace {

// A restart within a night keeps its matches; a night's lines older than
// this are another night's.
constexpr std::time_t kNightSeconds = 12 * 60 * 60;

// Every match of the night, oldest first; the shown night is made from it.
std::vector<Night::Match> matches;
bool following = false;
std::shared_ptr<const Night> shown;

std::int32_t points(const ScoreTable& board, TeamIndex team) {
    return board.at(team, StatKind::Points);
}

// Makes the night the state shows from all its matches: the standings of
// all of them, the list of the last ones.
std::shared_ptr<const Night> makeNight(const std::vector<Night::Match>& all) {
    auto night = std::make_shared<Night>();
    for (const Night::Match& match : all) {
        std::int32_t blue = points(match.board, TeamIndex::Blue);
        std::int32_t orange = points(match.board, TeamIndex::Orange);
        for (int team = 0; team < kTeamCount; ++team) {
            Night::Standing& standing = night->standings[static_cast<std::size_t>(team)];
            std::int32_t own = team == 0 ? blue : orange;
            std::int32_t other = team == 0 ? orange : blue;
            if (own > other) ++standing.won;
            if (own == other) ++standing.drawn;
            if (own < other) ++standing.lost;
            for (int kind = 0; kind < kKindCount; ++kind) {
                standing.sums[static_cast<std::size_t>(kind)] +=
                    match.board.at(static_cast<TeamIndex>(team), static_cast<StatKind>(kind));
            }
        }
    }
    std::size_t first = all.size() > Night::kShownMatches ? all.size() - Night::kShownMatches : 0;
    night->matches.assign(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());

    night->matchesJson = nightMatchesJson(*night);
    night->standingsJson = nightStandingsJson(*night);
    return night;
}

const std::shared_ptr<const Night>& emptyNight() {
    static const std::shared_ptr<const Night> night = makeNight({});
    return night;
}

void showNight() {
    shown = makeNight(matches);
}

// One line of the record joins the night: a night line starts a new one, an
// undo takes out the last match whose board it brought back, any other is a
// match.
void join(const RecordEntry& entry) {
    if (entry.cause == "night") {
        matches.clear();
    } else if (entry.cause == "undo") {
        for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
            if (match->board == entry.board) {
                matches.erase(std::next(match).base());
                break;
            }
        }
    } else {
        matches.push_back({entry.timeText, entry.cause, entry.board});
    }
}

void joinNewLine(std::string_view line) noexcept {
    try {
        if (line.ends_with('\n')) line.remove_suffix(1);
        std::optional<RecordEntry> entry = readRecordLine(line);
        if (!entry) return;
        join(*entry);
        showNight();
        noticeChange();
    } catch (...) {
        // Out of memory: the night shown stays as it was.
    }
}

// Why the record cannot be read at all, or empty when it can be.
std::string unreadable(const std::filesystem::path& file, std::ifstream& in) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) return "it is a folder";
    if (!in) return std::generic_category().message(errno);
    return {};
}

void readNight(CVarManagerWrapper& console) {
    matches.clear();
    const std::filesystem::path file = historyFilePath();
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return;
    std::ifstream in(file, std::ios::binary);
    if (std::string why = unreadable(file, in); !why.empty()) {
        say(console, "history.csv: cannot be read (" + why + "); the night starts empty");
        return;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    const std::time_t since = std::time(nullptr) - kNightSeconds;
    std::vector<RecordEntry> night;
    std::size_t skipped = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (isRecordHeader(line)) continue;
        std::optional<RecordEntry> entry = readRecordLine(line);
        if (!entry) {
            ++skipped;
        } else if (entry->cause == "night") {
            night.clear();
        } else if (entry->time >= since) {
            night.push_back(std::move(*entry));
        }
    }
    for (const RecordEntry& entry : night) join(entry);
    if (skipped == 1) {
        say(console, "history.csv: 1 line skipped (not a line of the record)");
    } else if (skipped > 1) {
        say(console,
            "history.csv: " + std::to_string(skipped) + " lines skipped (not lines of the record)");
    }
}

}  // namespace

std::shared_ptr<const Night> currentNight() {
    return following && shown ? shown : emptyNight();
}

void followNight(CVarManagerWrapper& console) {
    readNight(console);
    showNight();
    following = true;
    setRecordListener(&joinNewLine);
}

void stopNight() {
    setRecordListener(nullptr);
    following = false;
    matches.clear();
    shown.reset();
}

}  // namespace brawlkeeper
