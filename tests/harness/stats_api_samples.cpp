/*
 * Puts JSON texts together by plain concatenation: file-local helpers render single objects, the
 * public builders join them into a payload, and envelope() wraps that payload. Free text is
 * escaped by quoted() once for the payload, and envelope() escapes the whole payload again, so a
 * quote inside a name ends up escaped twice. The results depend on the arguments and constant
 * tables alone, so equal calls give equal bytes.
 */
#include "stats_api_samples.h"

#include <array>
#include <cstdio>

namespace bwktest::stats_api_samples {

namespace {

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // The escape takes six characters and a terminating null, seven of the eight bytes.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            out += escape;
        } else {
            // Bytes from 0x80 up land here, because the cast above keeps them from being negative
            // where char is signed: the UTF-8 of a name goes through unchanged.
            out += c;
        }
    }
    return out + '"';
}

std::string player(std::string_view name, int shortcut, std::uint8_t team) {
    std::string text = "{\"Name\":" + quoted(name) + ",\"Shortcut\":" + std::to_string(shortcut);
    // to_string promotes the team to int and writes a digit; appending the uint8_t itself would
    // add a control character.
    if (team != 0) text += ",\"TeamNum\":" + std::to_string(team);
    return text + "}";
}

struct LoadoutItem {
    const char* slot;
    int id;
    const char* name;
    const char* paint;
    const char* certification;
};

constexpr std::array<LoadoutItem, 10> kLoadout = {{
    {"Body", 23, "Octane", "", ""},
    {"Decal", 1317, "Octane: Shibuya", "Cobalt", ""},
    {"Wheels", 3614, "Cristiano", "Titanium White", "Goalkeeper"},
    {"Boost", 2932, "Gold Rush", "", ""},
    {"Antenna", 0, "", "", ""},
    {"Topper", 4284, "Wildfire", "Crimson", ""},
    {"PaintFinish", 1681, "Brushed Metal", "", ""},
    {"AccentFinish", 1681, "Brushed Metal", "", ""},
    {"EngineAudio", 5837, "Thundercat", "", ""},
    {"GoalExplosion", 3131, "Dueling Dragons", "Black", "Striker"},
}};

std::string loadout(int player) {
    std::string text = "[";
    for (const auto& item : kLoadout) {
        // More than the opening bracket means an item is already there, so no comma comes before
        // the first.
        if (text.size() > 1) text += ',';
        text += "{\"Slot\":\"";
        text += item.slot;
        // Adding the player's index makes the loadouts differ: the Body id runs from 23 for player
        // 0 to 30 for player 7.
        text += "\",\"Id\":" + std::to_string(item.id + player);
        text += ",\"Name\":" + quoted(item.name) + ",\"Paint\":" + quoted(item.paint) +
                ",\"Cert\":" + quoted(item.certification) + "}";
    }
    return text + "]";
}

// updatePlayer() indexes this without a bounds check, so the count must cover the loop in
// updateState4v4(). Kestrel and Mia_07 at indexes 1 and 2 get shortcuts 2 and 3 there, the same
// numbers the other builders give them.
constexpr std::array<const char*, 8> kNames = {
    "Bjørn \"Demo\" Lund", "Kestrel", "Mia_07", "ProBot", "Ólafur", "Zed {lag}", "N1ghtOwl", "Tom",
};

std::string updatePlayer(int index, std::uint8_t team) {
    std::string text = "{\"Name\":" + quoted(kNames[index]);
    // The computed part stays at seven digits for indexes 0 to 7, which keeps the ids equally
    // long: index 1 gives 1007919.
    text += ",\"PrimaryId\":\"Steam|7656119800" + std::to_string(1000000 + index * 7919) + "|0\"";
    text += ",\"Shortcut\":" + std::to_string(index + 1);
    if (team != 0) text += ",\"TeamNum\":" + std::to_string(team);
    // The remainders vary the counts while goals never exceed shots for indexes 0 to 7: index 5
    // has 2 goals from 2 shots, index 4 has 1 from 1.
    text +=
        ",\"Score\":" + std::to_string(120 + index * 35) +
        ",\"Goals\":" + std::to_string(index % 3) + ",\"Shots\":" + std::to_string(index % 4 + 1) +
        ",\"Assists\":" + std::to_string(index % 2) + ",\"Saves\":" + std::to_string(index % 3) +
        ",\"Touches\":" + std::to_string(14 + index) +
        ",\"CarTouches\":" + std::to_string(3 + index) + ",\"Demos\":" + std::to_string(index % 2);
    text += ",\"bHasCar\":true,\"Speed\":" + std::to_string(900 + index * 111) +
            ",\"Boost\":" + std::to_string(index * 12);
    if (index % 3 == 0) text += ",\"bBoosting\":true";
    text += ",\"bOnGround\":true";
    if (index == 5) text += ",\"bOnWall\":true,\"bSupersonic\":true";
    text += ",\"Attacker\":" + player("", 0, 0);
    text += ",\"Loadout\":" + loadout(index);
    text += ",\"PickupClass\":\"TAGame.VehiclePickup_Boost_TA\"}";
    return text;
}

}  // namespace

std::string matchGuid(int seed) {
    std::string guid;
    // Unsigned arithmetic wraps, so a negative or large seed is no overflow.
    unsigned value = static_cast<unsigned>(seed) * 2654435761u + 12345u;
    for (int i = 0; i < 32; ++i) {
        value = value * 1103515245u + 12345u;
        // Takes bits 16 to 19, since the low bits of such a generator repeat after a few steps.
        guid += "0123456789ABCDEF"[(value >> 16) & 15];
    }
    return guid;
}

std::string envelope(std::string_view event, std::string_view data) {
    return "{\"Event\":" + quoted(event) + ",\"Data\":" + quoted(data) + "}";
}

// The data goes in as it stands, so it must already be valid JSON; nothing here checks it.
std::string envelopeWithDataObject(std::string_view event, std::string_view data) {
    return "{\"Event\":" + quoted(event) + ",\"Data\":" + std::string(data) + "}";
}

std::string guidOnly(std::string_view event, std::string_view guid) {
    return envelope(event, "{\"MatchGuid\":" + quoted(guid) + "}");
}

std::string statfeedEvent(std::string_view guid, std::string_view eventName,
                          std::optional<std::uint8_t> mainTeam,
                          std::optional<std::uint8_t> secondaryTeam) {
    std::string data = "{\"MatchGuid\":" + quoted(guid) + ",\"EventName\":" + quoted(eventName) +
                       ",\"Type\":" + quoted(eventName == "Demolish" ? "Demolition" : eventName);
    // An optional holding 0 still writes the target, only without TeamNum; an empty one drops the
    // whole object.
    if (mainTeam) data += ",\"MainTarget\":" + player("Kestrel", 2, *mainTeam);
    if (secondaryTeam) data += ",\"SecondaryTarget\":" + player("Mia_07", 3, *secondaryTeam);
    return envelope("StatfeedEvent", data + "}");
}

std::string clockUpdatedSeconds(std::string_view guid, std::int32_t seconds, bool overtime) {
    std::string data = "{\"MatchGuid\":" + quoted(guid);
    // A reader has to take a missing TimeSeconds as 0 and a missing bOvertime as false.
    if (seconds != 0) data += ",\"TimeSeconds\":" + std::to_string(seconds);
    if (overtime) data += ",\"bOvertime\":true";
    return envelope("ClockUpdatedSeconds", data + "}");
}

std::string updateState4v4(std::string_view guid, std::int32_t seconds, bool overtime,
                           bool replay) {
    std::string data = "{\"MatchGuid\":" + quoted(guid) + ",\"Players\":[";
    for (int index = 0; index < 8; ++index) {
        if (index > 0) data += ',';
        // Integer division puts indexes 0 to 3 in team 0 and 4 to 7 in team 1.
        data += updatePlayer(index, static_cast<std::uint8_t>(index / 4));
    }
    data += "],\"Game\":{\"Teams\":[";
    data +=
        "{\"Name\":\"Blue\",\"Score\":2,\"ColorPrimary\":\"1873FF\",\"ColorSecondary\":\"E5E5E5\"}"
        ",";
    data +=
        "{\"Name\":\"Night Owls\",\"TeamNum\":1,\"Score\":3,\"ColorPrimary\":\"C26418\","
        "\"ColorSecondary\":\"E5E5E5\"}]";
    if (seconds != 0) data += ",\"TimeSeconds\":" + std::to_string(seconds);
    if (overtime) data += ",\"bOvertime\":true";
    data += ",\"Ball\":{\"Speed\":1432,\"TeamNum\":1}";
    if (replay) data += ",\"bReplay\":true,\"Frame\":4410,\"Elapsed\":147.0";
    data += ",\"Arena\":\"Stadium_P\",\"bHasTarget\":true,\"Target\":" + player("Kestrel", 2, 0);
    // The two braces close Game and then the payload, so all fields added since the Teams array
    // belong to Game.
    data += ",\"PlaylistId\":6}}";
    return envelope("UpdateState", data);
}

}  // namespace bwktest::stats_api_samples
