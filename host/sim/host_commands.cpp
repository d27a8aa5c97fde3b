// [x] sim_player, sim_match, sim_clock, sim_stat, sim_match_start, sim_call
// [x] sim_frame on the tracing or the picture canvas, sim_unload, sim_load
// [x] cl_settings_refreshplugins, sim_settings, sim_files
// [ ] any other game event than those the plugin hooks
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host.h"
#ifdef BWK_PICTURES
#include "picture_canvas.h"
#endif
#include "printing_canvas.h"
#include "tracing_canvas.h"

namespace hostsim {
namespace {

// These four names go to callGameFunction unchanged: sim_stat sends the first, sim_match_start the
// next two in this order, sim_clock the last. The leading "Function " is part of each name, so a
// name typed after sim_call needs it as well.
const char* const kStatTicker = "Function TAGame.GFxHUD_TA.HandleStatTickerMessage";
const char* const kWaitingForPlayers = "Function GameEvent_Soccar_TA.WaitingForPlayers.BeginState";
const char* const kInitInputSystem = "Function Engine.PlayerInput.InitInputSystem";
const char* const kGameTimeUpdated = "Function TAGame.GameEvent_Soccar_TA.OnGameTimeUpdated";

// The stream files the plugin keeps, in the order sim_files lists them.
const char* const kStreamFiles[] = {
    "blueDemolitions.txt", "blueExterminations.txt", "blueGoals.txt",
    "bluePoints.txt",      "orangeDemolitions.txt",  "orangeExterminations.txt",
    "orangeGoals.txt",     "orangePoints.txt",       "time.txt",
};

using Words = std::vector<std::string>;
using Result = std::optional<std::string>;

// Parses a number that must fill the entire word. Text such as "12a", an empty word, a leading
// space or plus sign, or a value outside the range of T gives nullopt instead of a partial or
// clamped result.
template <typename T>
std::optional<T> parseWhole(const std::string& word) {
    T value{};
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops quietly at the first character it cannot use, so the end pointer has to be
    // checked too: for "12a" there is no error, but end points at the 'a'.
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// Reads an int first and narrows it only after the range check, so "256" and "-1" are refused and
// do not wrap round to 0 and 255.
std::optional<std::uint8_t> parseTeamNumber(const std::string& word) {
    auto number = parseWhole<int>(word);
    if (!number || *number < 0 || *number > 255) return std::nullopt;
    return static_cast<std::uint8_t>(*number);
}

// Checks the argument count and returns the complaint, or nullopt when the count is right, so a
// command can return the result at once if it is set. words[0] is the command itself, hence count
// + 1: sim_stat expects 2 arguments and so 3 words.
Result expectArgs(const Words& words, std::size_t count, const char* usage) {
    if (words.size() != count + 1) return words[0] + ": usage: " + words[0] + usage;
    return std::nullopt;
}

// "1920x1080" into a size; nullopt when the word is no size.
std::optional<Vector2> parseFrameSize(const std::string& word) {
    // The split is at the first 'x': "1920x1080" gives "1920" and "1080". A second 'x' stays in
    // the height, where parseWhole refuses it, and a missing side is an empty word, refused as
    // well.
    auto x = word.find('x');
    if (x == std::string::npos) return std::nullopt;
    auto width = parseWhole<int>(word.substr(0, x));
    auto height = parseWhole<int>(word.substr(x + 1));
    // Zero passes here, since a frame without a picture may have that size; sim_frame applies the
    // stricter limits when a picture is asked for.
    if (!width || !height || *width < 0 || *height < 0) return std::nullopt;
    return Vector2{*width, *height};
}

// Returns the bytes unchanged, line ends included, because the stream is binary. A missing file, a
// folder and a failed read all give nullopt, while an empty file gives an empty string, so a
// caller can tell empty from missing.
std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return content;
}

}  // namespace

// Each command returns nullopt when it succeeds and a message when it refuses. The handlers
// capture this and are handed to console_, itself a member of the Host, which cannot be copied.
void Host::registerHostCommands() {
    console_.addHostCommand("sim_player", [this](const Words& w) -> Result {
        const char* usage = " blue|orange|spectator|none|N";
        if (auto bad = expectArgs(w, 1, usage)) return bad;
        const std::string& team = w[1];
        if (team == "blue") {
            world_.setLocalPlayerTeam(0);
        } else if (team == "orange") {
            world_.setLocalPlayerTeam(1);
        } else if (team == "spectator") {
            // A spectator still has a team number, 255, the same as typing 255; "none" below
            // passes no number at all.
            world_.setLocalPlayerTeam(255);
        } else if (team == "none") {
            world_.setLocalPlayerTeam(std::nullopt);
        } else if (auto number = parseTeamNumber(team)) {
            world_.setLocalPlayerTeam(*number);
        } else {
            return "sim_player: not a team: " + team + " (usage: sim_player" + usage + ")";
        }
        return std::nullopt;
    });

    console_.addHostCommand("sim_match", [this](const Words& w) -> Result {
        if (auto bad = expectArgs(w, 1, " online|local|none")) return bad;
        if (w[1] == "online") {
            world_.setMatch(MatchKind::Online);
        } else if (w[1] == "local") {
            world_.setMatch(MatchKind::Local);
        } else if (w[1] == "none") {
            world_.setMatch(MatchKind::None);
        } else {
            return "sim_match: not a kind of match: " + w[1] +
                   " (usage: sim_match online|local|none)";
        }
        return std::nullopt;
    });

    console_.addHostCommand("sim_clock", [this](const Words& w) -> Result {
        if (auto bad = expectArgs(w, 1, " SECONDS")) return bad;
        auto seconds = parseWhole<std::int32_t>(w[1]);
        if (!seconds) return "sim_clock: not a 32-bit count of seconds: " + w[1];
        // The clock is set before the hooks run, so a hook that asks the world for the time sees
        // the new value.
        world_.setSecondsRemaining(*seconds);
        callGameFunction(kGameTimeUpdated, world_.currentMatch());
        return std::nullopt;
    });

    console_.addHostCommand("sim_stat", [this](const Words& w) -> Result {
        if (auto bad = expectArgs(w, 2, " EVENT blue|orange|null|N")) return bad;
        std::optional<std::uint8_t> team;
        if (w[2] == "blue") {
            team = 0;
        } else if (w[2] == "orange") {
            // "null" matches no branch that sets the team, so it stays empty and the message is
            // filled without one. Any other word must be a number from 0 to 255.
            team = 1;
        } else if (w[2] != "null") {
            team = parseTeamNumber(w[2]);
            if (!team) return "sim_stat: not a team: " + w[2];
        }
        StatTickerMessage message;
        GameWorld::fillStatTicker(message, w[1], team);
        // The hooks get a pointer into the local message, which therefore has to live until this
        // call returns.
        callGameFunction(kStatTicker, world_.currentMatch(), &message.params);
        return std::nullopt;
    });

    console_.addHostCommand("sim_match_start", [this](const Words& w) -> Result {
        if (auto bad = expectArgs(w, 0, "")) return bad;
        callGameFunction(kWaitingForPlayers);
        callGameFunction(kInitInputSystem);
        return std::nullopt;
    });

    console_.addHostCommand("sim_call", [this](const Words& w) -> Result {
        if (w.size() < 2) return "sim_call: usage: sim_call FUNCTION";
        // Function names contain a space, so the console hands them over as several words. They
        // are joined again with single spaces: "Function" and "TAGame.X" become "Function
        // TAGame.X".
        std::string function = w[1];
        for (std::size_t i = 2; i < w.size(); ++i) function += " " + w[i];
        // Hooks that read a parameter block find zeros: null objects throughout.
        alignas(16) unsigned char params[256] = {};
        callGameFunction(function, world_.currentMatch(), params);
        return std::nullopt;
    });

    console_.addHostCommand("sim_frame", [this](const Words& w) -> Result {
        Vector2 size{1920, 1080};
        std::optional<std::filesystem::path> picture;
        for (std::size_t i = 1; i < w.size(); ++i) {
            // The size counts only as the first argument, so "800x600 a.png" is accepted while
            // "a.png 800x600" ends in the usage message. The file name may come first or second,
            // but only once, and ".png" alone is too short.
            if (auto parsed = parseFrameSize(w[i]); parsed && i == 1) {
                size = *parsed;
            } else if (!picture && w[i].size() > 4 && w[i].ends_with(".png")) {
                picture = w[i];
            } else {
                return "sim_frame: usage: sim_frame [WIDTHxHEIGHT] [FILE.png], not " + w[i];
            }
        }
        // Both kinds of canvas are drawn through this one function, so the drawables run the same
        // way with or without a picture.
        auto draw = [this](Canvas& canvas) {
            if (options_.trace) {
                PrintingCanvas printing(canvas, out());
                events_.drawFrame(printing);
            } else {
                events_.drawFrame(canvas);
            }
        };
        // Without a file name the drawables still run, on a tracing canvas, and no picture is
        // written. This path needs no picture support in the build.
        if (!picture) {
            TracingCanvas canvas(size);
            draw(canvas);
            return std::nullopt;
        }
#ifndef BWK_PICTURES
        return "pictures are not available in this build";
#else
        // Checked before the canvas is made, since parseFrameSize lets sizes such as 0x600
        // through.
        if (size.X < 1 || size.Y < 1 || size.X > PictureCanvas::kMaxSide ||
            size.Y > PictureCanvas::kMaxSide) {
            return "sim_frame: a picture is 1 to " + std::to_string(PictureCanvas::kMaxSide) +
                   " pixels on each side";
        }
        PictureCanvas canvas(size);
        draw(canvas);
        std::string error;
        if (!canvas.writePng(*picture, &error)) return "sim_frame: " + error;
        return std::nullopt;
#endif
    });

    console_.addHostCommand("sim_unload", [this](const Words& w) -> Result {
        if (auto bad = expectArgs(w, 0, "")) return bad;
        // A plugin can be on the stack when this command runs, for instance if its hook issues it.
        // Unloading then would remove code that still has to be returned to, so this check must
        // stay ahead of unloadPlugins.
        if (inPluginCall()) return "sim_unload: a plugin cannot be unloaded from its own code";
        if (!pluginLoaded()) return "sim_unload: no plugin is loaded";
        unloadPlugins();
        return std::nullopt;
    });

    console_.addHostCommand("sim_load", [this](const Words& w) -> Result {
        if (auto bad = expectArgs(w, 0, "")) return bad;
        if (inPluginCall()) return "sim_load: a plugin cannot be loaded from plugin code";
        if (pluginLoaded()) return "sim_load: the plugin is already loaded";
        if (lastLibrary_.empty()) return "sim_load: no plugin library was given";
        // The result is not passed on because loadPlugin itself writes the reason for a failure to
        // the error stream. lastLibrary_ is still set after sim_unload, which is what lets the two
        // commands be used in turn.
        loadPlugin(lastLibrary_);
        return std::nullopt;
    });

    // Unlike its neighbours this command accepts and ignores extra arguments.
    console_.addHostCommand("cl_settings_refreshplugins", [this](const Words&) -> Result {
        settingsPages_.refresh(options_.rootFolder / "plugins" / "settings", err());
        return std::nullopt;
    });

    console_.addHostCommand("sim_settings", [this](const Words& w) -> Result {
        if (auto bad = expectArgs(w, 0, "")) return bad;
        settingsPages_.print(out(), console_);
        return std::nullopt;
    });

    // Reads the files from disk on each call and prints one line per name, in the order of
    // kStreamFiles. An empty file shows as "" and one that cannot be read shows as missing.
    // Contents are printed without escaping, so a line break in a file also breaks the output
    // line.
    console_.addHostCommand("sim_files", [this](const Words& w) -> Result {
        if (auto bad = expectArgs(w, 0, "")) return bad;
        for (const char* name : kStreamFiles) {
            auto content = readWholeFile(options_.dataFolder / "Brawlkeeper" / name);
            if (content) {
                out() << name << ": \"" << *content << "\"\n";
            } else {
                out() << name << ": missing\n";
            }
        }
        return std::nullopt;
    });
}

}  // namespace hostsim
