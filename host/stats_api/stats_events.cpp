// [x] Data as a JSON text in a string (read a second time) or as an object
// [x] only the fields the translation uses, at their exact paths, without a document
// [x] fields in any order; duplicates: the last one counts
// [ ] numbers beyond a double's range other than as Boost.JSON reads them
#include "stats_events.h"

#include <algorithm>
#include <array>
#include <boost/json/basic_parser_impl.hpp>
#include <cmath>
#include <limits>
#include <span>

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
};

// The fields an event of each kind uses beyond the envelope and MatchGuid;
// the others may hold anything.
constexpr std::array<Field, 5> kStatfeedFields = {EventName, MainTarget, MainTeam, SecondaryTarget,
                                                  SecondaryTeam};
constexpr std::array<Field, 2> kClockFields = {TimeSeconds, Overtime};
constexpr std::array<Field, 4> kUpdateStateFields = {Game, GameTime, GameOvertime, GameReplay};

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
enum class Place : std::uint8_t { Envelope, Data, Game, MainTarget, SecondaryTarget, Elsewhere };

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
                default:
                    wrongType();
            }
        }
        enter(place);
        return true;
    }
    bool on_object_end(std::size_t, json::error_code&) { return leave(); }

    bool on_array_begin(json::error_code&) {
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
        field_ = NoField;
        return true;
    }

    bool on_number_part(json::string_view, json::error_code&) { return true; }
    bool on_int64(std::int64_t value, json::string_view, json::error_code&) {
        if (field_ == TimeSeconds || field_ == GameTime) {
            timeOf(field_) = seconds(value);
            field_ = NoField;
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
        field_ = NoField;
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
            default:
                break;
        }
        field_ = NoField;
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
                break;
            case Place::MainTarget:
                if (key == "TeamNum") return MainTeam;
                break;
            case Place::SecondaryTarget:
                if (key == "TeamNum") return SecondaryTeam;
                break;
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
        } else {
            wrongType();
        }
        field_ = NoField;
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
        field_ = NoField;
        return true;
    }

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

}  // namespace

struct StatsEventParser::Parsers {
    Fields fields;
    json::basic_parser<FieldHandler> envelope{parseOptions(), fields, Place::Envelope};
    json::basic_parser<FieldHandler> data{parseOptions(), fields, Place::Data};
};

StatsEventParser::StatsEventParser() : parsers_(std::make_unique<Parsers>()) {}
StatsEventParser::~StatsEventParser() = default;

bool StatsEventParser::parse(std::string_view envelope, StatsEvent& event) {
    Fields& fields = parsers_->fields;
    fields.clear();
    reason_ = problemReading(parsers_->envelope, envelope);
    if (!reason_.empty()) return false;
    auto wrong = [&](Field field) {
        if (!fields.wrongType[field]) return false;
        reason_ = kWrongType[field];
        return true;
    };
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

    StatsEventKind kind = kindNamed(fields.event);
    std::span<const Field> used;
    if (kind == StatsEventKind::StatfeedEvent) used = kStatfeedFields;
    if (kind == StatsEventKind::ClockUpdatedSeconds) used = kClockFields;
    if (kind == StatsEventKind::UpdateState) used = kUpdateStateFields;
    for (Field field : used) {
        if (wrong(field)) return false;
    }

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
    }
    return true;
}

}  // namespace stats_api
