// A console entry as a row: a variable with its default, description,
// bounds, save flag and change reaction, or a command with its action. Each
// owner keeps its entries as rows (the console table, the night's commands,
// the live feed's port); the load walks them all, in that order, with one
// loop (registerConsoleRows).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "overlay/overlay_text.h"
#include "plugin/host.h"

class Brawlkeeper;

namespace brawlkeeper {

struct Bounds {
    bool hasMin = false;
    float min = 0.0f;
    bool hasMax = false;
    float max = 0.0f;
};

// What a variable's text must be for the getter its reaction reads it with.
// The console takes any text and reads what it can; a line over the live
// feed is held to this (feed/feed_lines.h).
enum class TextKind : std::uint8_t { Whole, Number, Colour, Any };

// What a variable's change does, or a command without words.
using Reaction = void (*)(Brawlkeeper&, const CVarWrapper&);
// What a command does with the words it was given, its own name first.
using CommandAction = void (*)(Brawlkeeper&, const std::vector<std::string>&);

struct ConsoleRow {
    const char* name;
    const char* defaultValue;  // or, when null, the current text of label
    std::string OverlayText::*label = nullptr;
    const char* description;
    Bounds bounds = {};
    bool save = true;
    bool readAtLoad = false;  // the change reaction also runs once, right after registering
    Reaction onChange = nullptr;
    CommandAction onCommand = nullptr;  // set for a command, which is no variable
    TextKind text = TextKind::Whole;
    // A command's own judgement of its words: its usage line when it would
    // run nothing with them, else null. Pure, for any thread.
    const char* (*refuseWords)(const std::vector<std::string>& words) = nullptr;
};

// The row makers, one per kind of row. Every variable is searchable; what
// differs between the kinds is the bounds, the save flag and the read at load.

// A switch, saved; acts only when the host reports it.
constexpr ConsoleRow flag(const char* name, const char* value, const char* about, Reaction react) {
    return {.name = name, .defaultValue = value, .description = about, .onChange = react};
}
// A saved setting, a number or a colour text, read once at load.
constexpr ConsoleRow setting(const char* name, const char* value, const char* about, Reaction react,
                             TextKind text) {
    return {.name = name,
            .defaultValue = value,
            .description = about,
            .readAtLoad = true,
            .onChange = react,
            .text = text};
}
// A place on the screen as a fraction of its size: a number between 0 and 1.
constexpr ConsoleRow location(const char* name, const char* value, const char* about,
                              Reaction react) {
    ConsoleRow row = setting(name, value, about, react, TextKind::Number);
    row.bounds = {.hasMin = true, .min = 0.0f, .hasMax = true, .max = 1.0f};
    return row;
}
// A correction of one cell of the table: from "0", never below it, not saved.
constexpr ConsoleRow correction(const char* name, const char* about, Reaction react) {
    return {.name = name,
            .defaultValue = "0",
            .description = about,
            .bounds = {.hasMin = true, .min = 0.0f},
            .save = false,
            .onChange = react};
}
// A saved port number, 0 for off; acts only when the host reports it.
constexpr ConsoleRow port(const char* name, const char* about, Reaction react) {
    return {.name = name,
            .defaultValue = "0",
            .description = about,
            .bounds = {.hasMin = true, .min = 0.0f, .hasMax = true, .max = 65535.0f},
            .onChange = react};
}
// A command, with no permission asked.
constexpr ConsoleRow command(
    const char* name, const char* about, CommandAction act,
    const char* (*refuseWords)(const std::vector<std::string>&) = nullptr) {
    return {.name = name,
            .defaultValue = nullptr,
            .description = about,
            .save = false,
            .onCommand = act,
            .refuseWords = refuseWords};
}

// Registers the rows in order: a variable is registered, read into its
// cache when its row says so, then given its change reaction; a command is
// registered with its action.
void registerConsoleRows(Brawlkeeper& plugin, std::span<const ConsoleRow> rows);

}  // namespace brawlkeeper
