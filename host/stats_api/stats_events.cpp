// [x] Data as a JSON text in a string (read a second time) or as an object
// [x] only the fields the translation uses, at their exact paths, without a document
// [x] the game's own envelope form unescaped in one pass; any other the general way
// [x] fields in any order; duplicates: the last one counts
// [x] Game.Teams[]: each team's TeamNum, Name and ColorPrimary
// [ ] numbers beyond a double's range other than as Boost.JSON reads them
#include "stats_events.h"

#include <algorithm>
#include <array>
#include <boost/json/basic_parser_impl.hpp>
#include <cmath>
#include <limits>
#include <span>

#include "byte_blocks.h"
#include "wire_form.h"

namespace stats_api {

namespace {

namespace json = boost::json;

// The fields read: Event and Data in the envelope, the rest at their paths
// from Data.
enum Field : std::uint8_t {
    EventField,
    DataField,
    MatchGuid,
    EventName,
    MainTarget,
    MainTeam,
    SecondaryTarget,
    SecondaryTeam,
    TimeSeconds,
    Overtime,
    Game,
    GameTime,
    GameOvertime,
    GameReplay,
    Teams,
    TeamEntry,
    TeamName,
    TeamNumber,
    TeamColor,
    kFieldCount,
    NoField = kFieldCount,
};

constexpr std::array<std::string_view, kFieldCount> kWrongType = {
    "Event is not a string",
    "Data is neither a string nor an object",
    "MatchGuid is not a string",
    "EventName is not a string",
    "MainTarget is not an object",
    "MainTarget.TeamNum is not a team number",
    "SecondaryTarget is not an object",
    "SecondaryTarget.TeamNum is not a team number",
    "TimeSeconds is not a whole number",
    "bOvertime is not a boolean",
    "Game is not an object",
    "Game.TimeSeconds is not a whole number",
    "Game.bOvertime is not a boolean",
    "Game.bReplay is not a boolean",
    "Game.Teams is not an array",
    "a team of Game.Teams is not an object",
    "Game.Teams[].Name is not a string",
    "Game.Teams[].TeamNum is not a team number",
    "Game.Teams[].ColorPrimary is not a string",
};

// The fields an event of each kind uses beyond the envelope and MatchGuid;
// the others may hold anything.
constexpr std::array<Field, 5> kStatfeedFields = {EventName, MainTarget, MainTeam, SecondaryTarget,
                                                  SecondaryTeam};
constexpr std::array<Field, 2> kClockFields = {TimeSeconds, Overtime};
constexpr std::array<Field, 9> kUpdateStateFields = {
    Game, GameTime, GameOvertime, GameReplay, Teams, TeamEntry, TeamName, TeamNumber, TeamColor};

struct KindName {
    std::string_view name;
    StatsEventKind kind;
};
constexpr std::array<KindName, 10> kKinds = {{
    {"StatfeedEvent", StatsEventKind::StatfeedEvent},
    {"ClockUpdatedSeconds", StatsEventKind::ClockUpdatedSeconds},
    {"UpdateState", StatsEventKind::UpdateState},
    {"MatchCreated", StatsEventKind::MatchCreated},
    {"MatchDestroyed", StatsEventKind::MatchDestroyed},
    {"GoalReplayStart", StatsEventKind::GoalReplayStart},
    {"GoalReplayEnd", StatsEventKind::GoalReplayEnd},
    {"ReplayCreated", StatsEventKind::ReplayCreated},
    {"CountdownBegin", StatsEventKind::CountdownBegin},
    {"RoundStarted", StatsEventKind::RoundStarted},
}};

StatsEventKind kindNamed(std::string_view name) {
    for (const auto& entry : kKinds) {
        if (entry.name == name) return entry.kind;
    }
    return StatsEventKind::Other;
}

// The object a value sits in, for the objects whose fields are read.
enum class Place : std::uint8_t {
    Envelope,
    Data,
    Game,
    MainTarget,
    SecondaryTarget,
    Teams,
    Team,
    Elsewhere
};

struct Target {
    bool present = false;
    std::uint8_t team = 0;
};

// What one envelope held, gathered over both reads of it.
struct Fields {
    enum class DataForm : std::uint8_t { Missing, Text, Object };

    bool hasEvent = false;
    std::string event;
    DataForm dataForm = DataForm::Missing;
    std::string dataText;
    std::string matchGuid;
    std::string eventName;
    Target main;
    Target secondary;
    std::int32_t time = 0;
    bool overtime = false;
    std::int32_t gameTime = 0;
    bool gameOvertime = false;
    bool gameReplay = false;
    // Game.Teams[]'s first kMaxTeams entries; teamCount of teams are in use,
    // so that the names keep their buffers from message to message.
    std::vector<StatsTeam> teams;
    std::size_t teamCount = 0;
    std::string teamColor;
    std::array<bool, kFieldCount> wrongType{};

    // Empties every field; the strings keep their buffers.
    void clear() {
        hasEvent = false;
        event.clear();
        dataForm = DataForm::Missing;
        dataText.clear();
        matchGuid.clear();
        eventName.clear();
        main = {};
        secondary = {};
        time = gameTime = 0;
        overtime = gameOvertime = gameReplay = false;
        teamCount = 0;
        wrongType = {};
    }
};

// A team number is a whole number from 0 to 255, written as 1 or as 1.0.
std::optional<std::uint8_t> teamNumber(double value) {
    if (!(value >= 0 && value <= 255) || std::trunc(value) != value) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// Seconds are a whole number, held to what 32 bits hold.
std::optional<std::int32_t> seconds(double value) {
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(value) || std::trunc(value) != value) return std::nullopt;
    return static_cast<std::int32_t>(std::clamp(value, kMin, kMax));
}

std::int32_t seconds(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The handler of one read: it follows where each value sits and keeps only
// the fields above, so nothing else of the message is built.
class FieldHandler {
  public:
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);
    static constexpr std::size_t kMaxDepth = 32;

    FieldHandler(Fields& fields, Place root) : fields_(fields), root_(root) {}

    bool rootWasObject() const { return rootWasObject_; }

    bool on_document_begin(json::error_code&) {
        depth_ = 0;
        field_ = NoField;
        rootWasObject_ = false;
        return true;
    }
    bool on_document_end(json::error_code&) { return true; }

    bool on_object_begin(json::error_code&) {
        Place place = Place::Elsewhere;
        if (depth_ == 0) {
            rootWasObject_ = true;
            place = root_;
        } else {
            switch (field_) {
                case DataField:
                    fields_.dataForm = Fields::DataForm::Object;
                    place = Place::Data;
                    break;
                case Game:
                    place = Place::Game;
                    break;
                case MainTarget:
                    fields_.main = {true, 0};
                    place = Place::MainTarget;
                    break;
                case SecondaryTarget:
                    fields_.secondary = {true, 0};
                    place = Place::SecondaryTarget;
                    break;
                case TeamEntry:
                    place = beginTeam();
                    break;
                default:
                    wrongType();
            }
        }
        enter(place);
        return true;
    }
    bool on_object_end(std::size_t, json::error_code&) {
        if (places_[depth_] == Place::Team) endTeam();
        return leave();
    }

    bool on_array_begin(json::error_code&) {
        if (field_ == Teams) {
            fields_.teamCount = 0;
            enter(Place::Teams);
            field_ = TeamEntry;
            return true;
        }
        wrongType();
        enter(Place::Elsewhere);
        return true;
    }
    bool on_array_end(std::size_t, json::error_code&) { return leave(); }

    bool on_key_part(json::string_view part, std::size_t total, json::error_code&) {
        if (places_[depth_] != Place::Elsewhere) append(key_, part, total);
        return true;
    }
    bool on_key(json::string_view part, std::size_t total, json::error_code&) {
        if (places_[depth_] == Place::Elsewhere) return true;
        std::string_view key(part.data(), part.size());
        if (total != part.size()) {
            key_.append(key);
            key = key_;
        }
        field_ = fieldNamed(key);
        return true;
    }

    bool on_string_part(json::string_view part, std::size_t total, json::error_code&) {
        if (std::string* text = textOf(field_)) append(*text, part, total);
        return true;
    }
    bool on_string(json::string_view part, std::size_t total, json::error_code&) {
        if (std::string* text = textOf(field_)) {
            append(*text, part, total);
            if (field_ == EventField) fields_.hasEvent = true;
            if (field_ == DataField) fields_.dataForm = Fields::DataForm::Text;
        } else {
            wrongType();
        }
        valueDone();
        return true;
    }

    bool on_number_part(json::string_view, json::error_code&) { return true; }
    bool on_int64(std::int64_t value, json::string_view, json::error_code&) {
        if (field_ == TimeSeconds || field_ == GameTime) {
            timeOf(field_) = seconds(value);
            valueDone();
            return true;
        }
        return number(static_cast<double>(value));
    }
    bool on_uint64(std::uint64_t value, json::string_view, json::error_code&) {
        return number(static_cast<double>(value));
    }
    bool on_double(double value, json::string_view, json::error_code&) { return number(value); }

    bool on_bool(bool value, json::error_code&) {
        if (bool* flag = flagOf(field_)) {
            *flag = value;
        } else {
            wrongType();
        }
        valueDone();
        return true;
    }

    // A null reads as a missing field, except for the envelope's own two.
    bool on_null(json::error_code&) {
        switch (field_) {
            case EventField:
            case DataField:
                wrongType();
                break;
            case MatchGuid:
            case EventName:
                textOf(field_)->clear();
                break;
            case MainTarget:
            case SecondaryTarget:
                targetOf(field_) = {};
                break;
            case MainTeam:
            case SecondaryTeam:
                targetOf(field_).team = 0;
                break;
            case TimeSeconds:
            case GameTime:
                timeOf(field_) = 0;
                break;
            case Overtime:
            case GameOvertime:
            case GameReplay:
                *flagOf(field_) = false;
                break;
            case TeamName:
            case TeamColor:
                textOf(field_)->clear();
                break;
            case TeamNumber:
                currentTeam().teamNum = 0;
                break;
            default:
                break;
        }
        valueDone();
        return true;
    }

    bool on_comment_part(json::string_view, json::error_code&) { return true; }
    bool on_comment(json::string_view, json::error_code&) { return true; }

  private:
    static void append(std::string& text, json::string_view part, std::size_t total) {
        if (total == part.size()) text.clear();
        text.append(part.data(), part.size());
    }

    Field fieldNamed(std::string_view key) const {
        switch (places_[depth_]) {
            case Place::Envelope:
                if (key == "Event") return EventField;
                if (key == "Data") return DataField;
                break;
            case Place::Data:
                if (key == "MatchGuid") return MatchGuid;
                if (key == "EventName") return EventName;
                if (key == "MainTarget") return MainTarget;
                if (key == "SecondaryTarget") return SecondaryTarget;
                if (key == "TimeSeconds") return TimeSeconds;
                if (key == "bOvertime") return Overtime;
                if (key == "Game") return Game;
                break;
            case Place::Game:
                if (key == "TimeSeconds") return GameTime;
                if (key == "bOvertime") return GameOvertime;
                if (key == "bReplay") return GameReplay;
                if (key == "Teams") return Teams;
                break;
            case Place::Team:
                if (key == "Name") return TeamName;
                if (key == "TeamNum") return TeamNumber;
                if (key == "ColorPrimary") return TeamColor;
                break;
            case Place::MainTarget:
                if (key == "TeamNum") return MainTeam;
                break;
            case Place::SecondaryTarget:
                if (key == "TeamNum") return SecondaryTeam;
                break;
            case Place::Teams:
            case Place::Elsewhere:
                break;
        }
        return NoField;
    }

    std::string* textOf(Field field) {
        switch (field) {
            case EventField:
                return &fields_.event;
            case DataField:
                return &fields_.dataText;
            case MatchGuid:
                return &fields_.matchGuid;
            case EventName:
                return &fields_.eventName;
            case TeamName:
                return &currentTeam().name;
            case TeamColor:
                return &fields_.teamColor;
            default:
                return nullptr;
        }
    }
    bool* flagOf(Field field) {
        switch (field) {
            case Overtime:
                return &fields_.overtime;
            case GameOvertime:
                return &fields_.gameOvertime;
            case GameReplay:
                return &fields_.gameReplay;
            default:
                return nullptr;
        }
    }
    std::int32_t& timeOf(Field field) {
        return field == GameTime ? fields_.gameTime : fields_.time;
    }
    Target& targetOf(Field field) {
        return field == MainTarget || field == MainTeam ? fields_.main : fields_.secondary;
    }

    bool number(double value) {
        if (field_ == MainTeam || field_ == SecondaryTeam) {
            std::optional<std::uint8_t> team = teamNumber(value);
            if (team) {
                targetOf(field_).team = *team;
            } else {
                wrongType();
            }
        } else if (field_ == TimeSeconds || field_ == GameTime) {
            std::optional<std::int32_t> count = seconds(value);
            if (count) {
                timeOf(field_) = *count;
            } else {
                wrongType();
            }
        } else if (field_ == TeamNumber) {
            std::optional<std::uint8_t> team = teamNumber(value);
            if (team) {
                currentTeam().teamNum = *team;
            } else {
                wrongType();
            }
        } else {
            wrongType();
        }
        valueDone();
        return true;
    }

    // The value of the field being read is not what it must be; a value of
    // no field read is nothing to this handler.
    void wrongType() {
        if (field_ != NoField) fields_.wrongType[field_] = true;
    }

    void enter(Place place) {
        places_[++depth_] = place;
        field_ = NoField;
    }
    bool leave() {
        --depth_;
        valueDone();
        return true;
    }
    // After a value, the next one is a key's, or in Game.Teams the next team.
    void valueDone() { field_ = places_[depth_] == Place::Teams ? TeamEntry : NoField; }

    // A team of Game.Teams begins: read into the next slot, or not at all
    // past the last one kept.
    Place beginTeam() {
        if (fields_.teamCount >= StatsEvent::kMaxTeams) return Place::Elsewhere;
        if (fields_.teams.size() <= fields_.teamCount) fields_.teams.emplace_back();
        StatsTeam& team = fields_.teams[fields_.teamCount];
        team.teamNum = 0;
        team.name.clear();
        fields_.teamColor.clear();
        return Place::Team;
    }
    // ColorPrimary is six hex digits; anything else reads as black.
    void endTeam() {
        StatsTeam& team = fields_.teams[fields_.teamCount++];
        const std::string& text = fields_.teamColor;
        for (int i = 0; i < 3; ++i) team.color[i] = 0;
        if (text.size() != 6) return;
        std::uint8_t bytes[3];
        for (int i = 0; i < 3; ++i) {
            int high = hexDigit(text[2 * i]);
            int low = hexDigit(text[2 * i + 1]);
            if (high < 0 || low < 0) return;
            bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
        }
        for (int i = 0; i < 3; ++i) team.color[i] = bytes[i];
    }
    StatsTeam& currentTeam() { return fields_.teams[fields_.teamCount]; }

    Fields& fields_;
    const Place root_;
    // The parser stops at kMaxDepth, so the places of every open container fit.
    std::array<Place, kMaxDepth + 2> places_{};
    std::size_t depth_ = 0;
    Field field_ = NoField;
    bool rootWasObject_ = false;
    std::string key_;
};

json::parse_options parseOptions() {
    json::parse_options options;
    options.max_depth = FieldHandler::kMaxDepth;
    return options;
}

// Why TEXT is not one whole JSON text, or empty when it is.
std::string problemReading(json::basic_parser<FieldHandler>& parser, std::string_view text) {
    parser.reset();
    json::error_code error;
    std::size_t used = parser.write_some(false, text.data(), text.size(), error);
    if (error) return "not JSON (" + error.message() + ")";
    if (used != text.size()) return "not JSON (more after its end)";
    return {};
}

// The game writes every envelope in one form, {"Event":"NAME","Data":"TEXT"}.
// Read in that form, Data's text is unescaped in one tight pass, where the
// general parser takes each escaped character on its own slow path: with
// every quote of a 4v4 UpdateState's 12 KB escaped, that was half of its
// reading. The quick reading leaves everything it is unsure of to the general
// one, which reads the same fields from any envelope.

// The code unit of the \uXXXX escape at AT, or -1.
long codeUnitAt(const char* at, const char* end) {
    if (end - at < 6 || at[0] != '\\' || at[1] != 'u') return -1;
    long unit = 0;
    for (int i = 2; i < 6; ++i) {
        int digit = hexDigit(at[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

char* appendUtf8(char* out, long code) {
    auto byte = [](long value) { return static_cast<char>(static_cast<unsigned char>(value)); };
    if (code < 0x80) {
        *out++ = byte(code);
    } else if (code < 0x800) {
        *out++ = byte(0xC0 | (code >> 6));
        *out++ = byte(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = byte(0xE0 | (code >> 12));
        *out++ = byte(0x80 | ((code >> 6) & 0x3F));
        *out++ = byte(0x80 | (code & 0x3F));
    } else {
        *out++ = byte(0xF0 | (code >> 18));
        *out++ = byte(0x80 | ((code >> 12) & 0x3F));
        *out++ = byte(0x80 | ((code >> 6) & 0x3F));
        *out++ = byte(0x80 | (code & 0x3F));
    }
    return out;
}

// Unescapes the JSON string whose text starts at BEGIN into OUT, up to its
// closing quote, which it returns; nullptr for what it leaves to the general
// parser: a control character, an unknown escape, a lone surrogate, no end.
// Bytes above ASCII are copied as they are: Data's own reading checks them.
const char* unescapeString(const char* begin, const char* end, std::string& out) {
    // Nothing unescapes longer than its escaped form.
    out.resize(static_cast<std::size_t>(end - begin));
    char* written = out.data();
    const char* at = begin;
    while (at < end) {
        const std::size_t plain = byte_blocks::copyPlain(at, end, written);
        at += plain;
        written += plain;
        if (at == end) break;
        unsigned char c = static_cast<unsigned char>(*at);
        if (c != '"' && c != '\\' && c >= 0x20) {
            *written++ = static_cast<char>(c);
            ++at;
            continue;
        }
        if (c == '"') {
            out.resize(static_cast<std::size_t>(written - out.data()));
            return at;
        }
        if (c < 0x20 || end - at < 2) return nullptr;
        switch (at[1]) {
            case '"':
            case '\\':
            case '/':
                *written++ = at[1];
                break;
            case 'b':
                *written++ = '\b';
                break;
            case 'f':
                *written++ = '\f';
                break;
            case 'n':
                *written++ = '\n';
                break;
            case 'r':
                *written++ = '\r';
                break;
            case 't':
                *written++ = '\t';
                break;
            case 'u': {
                long unit = codeUnitAt(at, end);
                if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return nullptr;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    long low = codeUnitAt(at + 6, end);
                    if (low < 0xDC00 || low > 0xDFFF) return nullptr;
                    written =
                        appendUtf8(written, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    at += 12;
                } else {
                    written = appendUtf8(written, unit);
                    at += 6;
                }
                continue;
            }
            default:
                return nullptr;
        }
        at += 2;
    }
    return nullptr;
}

// Reads ENVELOPE's Event and Data text into FIELDS when it is in the game's
// own form; false when it is not, or when the general parser must judge it.
bool readWireForm(std::string_view envelope, Fields& fields) {
    const std::optional<std::size_t> nameEnd = wireNameEnd(envelope);
    if (!nameEnd) return false;
    std::string_view name = envelope.substr(kWireEventKey.size(), *nameEnd - kWireEventKey.size());
    if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
        return false;
    }
    const char* end = envelope.data() + envelope.size();
    const char* dataEnd =
        unescapeString(envelope.data() + *nameEnd + kWireDataKey.size(), end, fields.dataText);
    if (dataEnd == nullptr ||
        std::string_view(dataEnd + 1, static_cast<std::size_t>(end - dataEnd - 1)) != "}") {
        return false;
    }
    fields.event.assign(name);
    fields.hasEvent = true;
    fields.dataForm = Fields::DataForm::Text;
    return true;
}

}  // namespace

struct StatsEventParser::Parsers {
    Fields fields;
    json::basic_parser<FieldHandler> envelope{parseOptions(), fields, Place::Envelope};
    json::basic_parser<FieldHandler> data{parseOptions(), fields, Place::Data};
};

StatsEventParser::StatsEventParser() : parsers_(std::make_unique<Parsers>()) {}
StatsEventParser::~StatsEventParser() = default;

bool StatsEventParser::readFields(std::string_view envelope, bool wireForm) {
    Fields& fields = parsers_->fields;
    fields.clear();
    auto wrong = [&](Field field) {
        if (!fields.wrongType[field]) return false;
        reason_ = kWrongType[field];
        return true;
    };
    if (wireForm) {
        if (!readWireForm(envelope, fields)) return false;
    } else {
        reason_ = problemReading(parsers_->envelope, envelope);
        if (!reason_.empty()) return false;
        if (!parsers_->envelope.handler().rootWasObject()) {
            reason_ = "not an envelope";
            return false;
        }
        if (wrong(EventField)) return false;
        if (!fields.hasEvent) {
            reason_ = "no Event";
            return false;
        }
        if (wrong(DataField)) return false;
    }
    if (fields.dataForm == Fields::DataForm::Text) {
        reason_ = problemReading(parsers_->data, fields.dataText);
        if (!reason_.empty()) {
            reason_.insert(0, "Data is ");
            return false;
        }
        if (!parsers_->data.handler().rootWasObject()) {
            reason_ = "Data is not an object";
            return false;
        }
    }
    if (wrong(MatchGuid)) return false;

    kind_ = kindNamed(fields.event);
    std::span<const Field> used;
    if (kind_ == StatsEventKind::StatfeedEvent) used = kStatfeedFields;
    if (kind_ == StatsEventKind::ClockUpdatedSeconds) used = kClockFields;
    if (kind_ == StatsEventKind::UpdateState) used = kUpdateStateFields;
    for (Field field : used) {
        if (wrong(field)) return false;
    }
    return true;
}

bool StatsEventParser::parse(std::string_view envelope, StatsEvent& event) {
    // The quick reading decides only what it reads whole; anything else, a
    // message to be skipped among them, is read again the general way, which
    // says why.
    if (!readFields(envelope, true) && !readFields(envelope, false)) return false;
    const Fields& fields = parsers_->fields;
    const StatsEventKind kind = kind_;

    // Field by field, so that the event's strings keep their buffers.
    event.kind = kind;
    event.matchGuid = fields.matchGuid;
    event.statName.clear();
    event.receiverTeam.reset();
    event.otherTeam.reset();
    event.timeSeconds = 0;
    event.overtime = false;
    event.replay = false;
    if (kind == StatsEventKind::StatfeedEvent) {
        event.statName = fields.eventName;
        if (fields.main.present) event.receiverTeam = fields.main.team;
        if (fields.secondary.present) event.otherTeam = fields.secondary.team;
    } else if (kind == StatsEventKind::ClockUpdatedSeconds) {
        event.timeSeconds = fields.time;
        event.overtime = fields.overtime;
    } else if (kind == StatsEventKind::UpdateState) {
        event.timeSeconds = fields.gameTime;
        event.overtime = fields.gameOvertime;
        event.replay = fields.gameReplay;
        event.teams.resize(fields.teamCount);
        for (std::size_t i = 0; i < fields.teamCount; ++i) event.teams[i] = fields.teams[i];
    }
    if (kind != StatsEventKind::UpdateState) event.teams.clear();
    return true;
}

}  // namespace stats_api
