// [x] sim_player, sim_match, sim_clock, sim_stat, sim_match_start, sim_call
// [x] sim_replay, sim_team, sim_team_color
// [x] sim_frame on the fixed-metrics or the picture canvas, sim_unload, sim_load
// [x] sim_settings, sim_files
// [ ] any other game event than those the plugin hooks
#include "sim_commands.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game_functions.h"
#include "host.h"
#include "host_lists.h"
#ifdef BWK_PICTURES
#include "picture_canvas.h"
#endif
#include "call_printing_canvas.h"
#include "fixed_metrics_canvas.h"
#include "utf8_path.h"

namespace hostsim {
namespace {

using Words = std::vector<std::string>;
using Result = std::optional<std::string>;

// The whole word must be the number: from_chars skips no leading space and takes no plus sign, and
// the end check refuses leftovers, so "12" gives 12 while "12s", "+12" and an empty word give
// nullopt. A value too large for T is refused too, not clamped.
template <typename T>
std::optional<T> parseWhole(const std::string& word) {
    T value{};
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// Parsed as int first so the range can be checked before narrowing: "256" is refused instead of
// wrapping round to team 0.
std::optional<std::uint8_t> parseTeamNumber(const std::string& word) {
    auto number = parseWhole<int>(word);
    if (!number || *number < 0 || *number > 255) return std::nullopt;
    return static_cast<std::uint8_t>(*number);
}

// "1920x1080" into a size; nullopt when the word is no size.
std::optional<Vector2> parseFrameSize(const std::string& word) {
    // The split is at the first x, so in "800x600x2" the height word is "600x2", which is no whole
    // number. Zero sides pass here; frame refuses them for a picture.
    auto x = word.find('x');
    if (x == std::string::npos) return std::nullopt;
    auto width = parseWhole<int>(word.substr(0, x));
    auto height = parseWhole<int>(word.substr(x + 1));
    if (!width || !height || *width < 0 || *height < 0) return std::nullopt;
    return Vector2{*width, *height};
}

// A missing file, a folder and a file that cannot be opened all give nullopt, while an empty file
// gives an empty string. Binary mode keeps line ends as they are on disk.
std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return content;
}

// As maxArgs this means no upper limit, since no word count can be greater.
constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max();

// One sim_ command: its name, the words it takes as its usage line shows
// them, how many it takes, and what it does with them.
struct SimCommand {
    const char* name;
    const char* args;
    std::size_t minArgs;
    std::size_t maxArgs;
    // w[0] is the command's own name, so arguments start at w[1]; minArgs and maxArgs count
    // without it. A returned string is the error message, nullopt is success.
    Result (*run)(Host& host, const SimCommandOptions& options, const SimCommand& self,
                  const Words& w);

    std::string usage() const { return *args ? std::string(name) + " " + args : name; }
    // "NAME: WHAT (usage: NAME ARGS)"
    std::string wrong(const std::string& what) const {
        return std::string(name) + ": " + what + " (usage: " + usage() + ")";
    }
};

Result player(Host& host, const SimCommandOptions&, const SimCommand& self, const Words& w) {
    const std::string& team = w[1];
    GameWorld& world = host.world();
    if (team == "blue") {
        world.setLocalPlayerTeam(0);
    } else if (team == "orange") {
        world.setLocalPlayerTeam(1);
    } else if (team == "spectator") {
        // 255 stands for a spectator, so "spectator" and "255" do the same. "none" differs: it
        // stores no team number at all.
        world.setLocalPlayerTeam(255);
    } else if (team == "none") {
        world.setLocalPlayerTeam(std::nullopt);
    } else if (auto number = parseTeamNumber(team)) {
        world.setLocalPlayerTeam(*number);
    } else {
        return self.wrong("not a team: " + team);
    }
    return std::nullopt;
}

Result match(Host& host, const SimCommandOptions&, const SimCommand& self, const Words& w) {
    if (w[1] == "online") {
        host.world().setMatch(MatchKind::Online);
    } else if (w[1] == "local") {
        host.world().setMatch(MatchKind::Local);
    } else if (w[1] == "none") {
        host.world().setMatch(MatchKind::None);
    } else {
        return self.wrong("not a kind of match: " + w[1]);
    }
    return std::nullopt;
}

Result clock(Host& host, const SimCommandOptions&, const SimCommand&, const Words& w) {
    // The word is checked before the world is touched, so a bad one changes nothing. Negative
    // counts are accepted.
    auto seconds = parseWhole<std::int32_t>(w[1]);
    if (!seconds) return "sim_clock: not a 32-bit count of seconds: " + w[1];
    // The new time is stored before the update runs, so hooks that read the clock during it find
    // this value and not the previous one.
    host.world().setSecondsRemaining(*seconds);
    runClockUpdate(host);
    return std::nullopt;
}

Result stat(Host& host, const SimCommandOptions&, const SimCommand&, const Words& w) {
    // Stays empty for "null", which is a valid choice here; only a word that is neither a name nor
    // 0 to 255 is an error.
    std::optional<std::uint8_t> team;
    if (w[2] == "blue") {
        team = 0;
    } else if (w[2] == "orange") {
        team = 1;
    } else if (w[2] != "null") {
        team = parseTeamNumber(w[2]);
        if (!team) return "sim_stat: not a team: " + w[2];
    }
    runStatTicker(host, w[1], team, GameWorld::farSide(team));
    return std::nullopt;
}

Result replay(Host& host, const SimCommandOptions&, const SimCommand& self, const Words& w) {
    if (w[1] != "on" && w[1] != "off") return self.wrong("not on or off: " + w[1]);
    runReplay(host, w[1] == "on");
    return std::nullopt;
}

// The world's team of that number (blue 0, orange 1); null when it has none.
SimTeam* worldTeam(Host& host, const std::string& word) {
    std::optional<std::uint8_t> number;
    if (word == "blue") {
        number = 0;
    } else if (word == "orange") {
        number = 1;
    } else {
        number = parseTeamNumber(word);
    }
    // A bad word and a valid number that no team has both end as null, so callers report them with
    // one message. Otherwise the pointer leads to the world's own team, and writing through it
    // changes the match.
    if (!number) return nullptr;
    for (SimTeam& team : host.world().teams()) {
        if (team.teamNum == *number) return &team;
    }
    return nullptr;
}

Result team(Host& host, const SimCommandOptions&, const SimCommand& self, const Words& w) {
    SimTeam* team = worldTeam(host, w[1]);
    if (team == nullptr) return self.wrong("not a team of the match: " + w[1]);
    std::string name;
    // The console has split the name into words; they are joined again with single spaces, so
    // "sim_team blue Red Foxes" stores "Red Foxes". With no words after the team the name becomes
    // empty.
    for (std::size_t i = 2; i < w.size(); ++i) name += (i > 2 ? " " : "") + w[i];
    team->customName = std::move(name);
    return std::nullopt;
}

Result teamColor(Host& host, const SimCommandOptions&, const SimCommand& self, const Words& w) {
    SimTeam* team = worldTeam(host, w[1]);
    if (team == nullptr) return self.wrong("not a team of the match: " + w[1]);
    // Channels are collected first and the colour is set only after all three pass, so a bad third
    // channel leaves the team's colour untouched.
    float channels[3];
    for (int i = 0; i < 3; ++i) {
        const std::string& word = w[static_cast<std::size_t>(i) + 2];
        auto value = parseWhole<float>(word);
        // Written as a negated range because from_chars also reads "nan", which fails both
        // comparisons and is therefore refused. Fractions such as 127.5 are allowed.
        if (!value || !(*value >= 0.0f && *value <= 255.0f)) {
            return self.wrong("not a channel from 0 to 255: " + word);
        }
        channels[i] = *value;
    }
    team->primaryColor = {channels[0], channels[1], channels[2], 255.0f};
    return std::nullopt;
}

Result matchStart(Host& host, const SimCommandOptions&, const SimCommand&, const Words&) {
    runMatchStart(host);
    return std::nullopt;
}

Result call(Host& host, const SimCommandOptions&, const SimCommand&, const Words& w) {
    // Function names may contain spaces, so the remaining words are joined back into one name.
    std::string function = w[1];
    for (std::size_t i = 2; i < w.size(); ++i) function += " " + w[i];
    // Hooks that read a parameter block find zeros: null objects throughout.
    alignas(16) unsigned char params[256] = {};
    host.callGameFunction(function, host.world().currentMatch(), params);
    return std::nullopt;
}

Result frame(Host& host, const SimCommandOptions& options, const SimCommand& self, const Words& w) {
    Vector2 size{1920, 1080};
    std::optional<std::filesystem::path> picture;
    for (std::size_t i = 1; i < w.size(); ++i) {
        // A size counts only as the first word, so "sim_frame shot.png 800x600" ends in the usage
        // error. "640x480.png" is taken as a file, because "480.png" is no whole height.
        if (auto parsed = parseFrameSize(w[i]); parsed && i == 1) {
            size = *parsed;
        } else if (!picture && w[i].size() > 4 && w[i].ends_with(".png")) {
            picture = pathFromUtf8(w[i]);
        } else {
            return std::string(self.name) + ": usage: " + self.usage() + ", not " + w[i];
        }
    }
    // Shared by both canvases. With tracing on, the frame goes through a wrapper that lives only
    // for this one draw and prints to the console output. A drawable left behind by an unloaded
    // plugin causes a warning, not a failed command.
    auto draw = [&](Canvas& canvas) {
        std::size_t retired = 0;
        if (options.trace) {
            CallPrintingCanvas printing(canvas, host.out());
            retired = host.events().drawFrame(printing);
        } else {
            retired = host.events().drawFrame(canvas);
        }
        if (retired != 0) {
            host.err() << "hostsim: sim_frame: a drawable of an unloaded plugin is still in "
                          "place; it was not called\n";
        }
    };
    // Without a file name the drawables still run, but on a canvas that only measures, and nothing
    // is written.
    if (!picture) {
        FixedMetricsCanvas canvas(size);
        draw(canvas);
        return std::nullopt;
    }
#ifndef BWK_PICTURES
    return "pictures are not available in this build";
#else
    // Checked before the canvas is made, so a size out of range draws nothing and calls no
    // drawable.
    if (size.X < 1 || size.Y < 1 || size.X > PictureCanvas::kMaxSide ||
        size.Y > PictureCanvas::kMaxSide) {
        return "sim_frame: a picture is 1 to " + std::to_string(PictureCanvas::kMaxSide) +
               " pixels on each side";
    }
    PictureCanvas canvas(size);
    draw(canvas);
    std::string error;
    // The frame has already been drawn by now, so whatever the drawables did stays done even when
    // writing fails.
    if (!canvas.writePng(*picture, &error)) return "sim_frame: " + error;
    return std::nullopt;
#endif
}

Result unload(Host& host, const SimCommandOptions&, const SimCommand&, const Words&) {
    // Plugin code can run console commands, so this may be reached from inside the plugin;
    // unloading then would remove code that is still on the call stack.
    if (host.inPluginCall()) return "sim_unload: a plugin cannot be unloaded from its own code";
    if (!host.pluginLoaded()) return "sim_unload: no plugin is loaded";
    host.unloadPlugins();
    return std::nullopt;
}

Result load(Host& host, const SimCommandOptions&, const SimCommand&, const Words&) {
    if (host.inPluginCall()) return "sim_load: a plugin cannot be loaded from plugin code";
    if (host.pluginLoaded()) return "sim_load: the plugin is already loaded";
    // The path comes from the host's memory of the last library, which is how a plugin comes back
    // after sim_unload without naming it again.
    if (host.lastLibrary().empty()) return "sim_load: no plugin library was given";
    host.loadPlugin(host.lastLibrary());
    return std::nullopt;
}

Result settings(Host& host, const SimCommandOptions&, const SimCommand&, const Words&) {
    host.settingsPages().print(host.out(), host.console());
    return std::nullopt;
}

Result files(Host& host, const SimCommandOptions&, const SimCommand&, const Words&) {
    for (const char* name : kStreamFiles) {
        auto content = readWholeFile(host.options().dataFolder / "Brawlkeeper" / name);
        // An empty file prints as a pair of quotes, which keeps it apart from a missing one. The
        // content is printed unescaped, line breaks included.
        if (content) {
            host.out() << name << ": \"" << *content << "\"\n";
        } else {
            host.out() << name << ": missing\n";
        }
    }
    return std::nullopt;
}

// The counts must match what each function indexes: teamColor reads up to w[4], a team and three
// channels, hence 4 and 4. The table has static storage, so the console may keep references to its
// entries.
const SimCommand kCommands[] = {
    {"sim_player", "blue|orange|spectator|none|N", 1, 1, player},
    {"sim_match", "online|local|none", 1, 1, match},
    {"sim_clock", "SECONDS", 1, 1, clock},
    {"sim_stat", "EVENT blue|orange|null|N", 2, 2, stat},
    {"sim_match_start", "", 0, 0, matchStart},
    {"sim_replay", "on|off", 1, 1, replay},
    {"sim_team", "blue|orange|N [NAME...]", 1, kAnyCount, team},
    {"sim_team_color", "blue|orange|N RED GREEN BLUE", 4, 4, teamColor},
    {"sim_call", "FUNCTION", 1, kAnyCount, call},
    {"sim_frame", "[WIDTHxHEIGHT] [FILE.png]", 0, kAnyCount, frame},
    {"sim_unload", "", 0, 0, unload},
    {"sim_load", "", 0, 0, load},
    {"sim_settings", "", 0, 0, settings},
    {"sim_files", "", 0, 0, files},
};

}  // namespace

void addSimCommands(Host& host, SimCommandOptions options) {
    for (const SimCommand& command : kCommands) {
        // Options are copied into each handler, but the host is held by reference and must outlive
        // them.
        host.console().addHostCommand(
            command.name, [&host, options, &command](const Words& w) -> Result {
                // Relies on w holding at least the command name; an empty list would wrap round to
                // a huge count.
                std::size_t args = w.size() - 1;
                if (args < command.minArgs || args > command.maxArgs) {
                    return std::string(command.name) + ": usage: " + command.usage();
                }
                // Reached only with an accepted word count, which is why the command functions
                // index w without checking its size.
                return command.run(host, options, command, w);
            });
    }
}

}  // namespace hostsim
