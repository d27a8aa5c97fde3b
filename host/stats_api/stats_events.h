// The game's Stats API messages as the translation needs them: an envelope,
// {"Event":"<name>","Data":<payload>} with Data a JSON text in a string or an
// object, read into the few fields that matter and nothing else.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stats_api {

// The events the translation acts on; every other name is Other.
enum class StatsEventKind : std::uint8_t {
    Other,
    StatfeedEvent,
    ClockUpdatedSeconds,
    UpdateState,
    MatchCreated,
    MatchDestroyed,
    GoalReplayStart,
    GoalReplayEnd,
    ReplayCreated,
    CountdownBegin,
    RoundStarted,
};

// One team of an UpdateState's Game.Teams[]: TeamNum, Name and ColorPrimary
// (six hex digits without '#', as red, green and blue bytes).
struct StatsTeam {
    std::uint8_t teamNum = 0;
    std::string name;
    std::uint8_t color[3] = {0, 0, 0};
    bool operator==(const StatsTeam&) const = default;
};

// One message's fields. The game leaves out fields that are zero, false or
// empty, so a missing field reads as its type's zero.
struct StatsEvent {
    StatsEventKind kind = StatsEventKind::Other;
    std::string matchGuid;
    // StatfeedEvent: EventName, and the teams of MainTarget and
    // SecondaryTarget, none when that player is not in the message.
    std::string statName;
    std::optional<std::uint8_t> receiverTeam;
    std::optional<std::uint8_t> otherTeam;
    // ClockUpdatedSeconds: TimeSeconds and bOvertime; UpdateState: the same
    // under Game, and Game.bReplay.
    std::int32_t timeSeconds = 0;
    bool overtime = false;
    bool replay = false;
    // UpdateState: Game.Teams[], in the message's order; at most kMaxTeams.
    std::vector<StatsTeam> teams;
    static constexpr std::size_t kMaxTeams = 8;
};

// Reads envelopes one at a time; one parser serves a whole connection, so
// that its buffers are made once.
class StatsEventParser {
  public:
    StatsEventParser();
    ~StatsEventParser();
    StatsEventParser(const StatsEventParser&) = delete;
    StatsEventParser& operator=(const StatsEventParser&) = delete;

    // Reads ENVELOPE into EVENT. False when the message is to be skipped:
    // not JSON, not an envelope, or a field it uses of the wrong type; then
    // reason() says why, in a few words, and EVENT is as it was.
    bool parse(std::string_view envelope, StatsEvent& event);
    const std::string& reason() const { return reason_; }

  private:
    // Reads ENVELOPE's fields and checks the ones its kind uses; WIRE_FORM
    // reads only the game's own form of an envelope, and fails on any other.
    bool readFields(std::string_view envelope, bool wireForm);

    struct Parsers;
    std::unique_ptr<Parsers> parsers_;
    std::string reason_;
    StatsEventKind kind_ = StatsEventKind::Other;
};

}  // namespace stats_api
