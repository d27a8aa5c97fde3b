// The game's TAStatsAPI.ini, read and switched on as text: bytes in, bytes
// out, no file. The file is the user's: an edit changes only the values it
// must and adds only the lines that are missing; every other byte (comments,
// blank lines, other sections, their order, the line ends, the encoding)
// stays as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brawlkeeper_app {

inline constexpr std::string_view kStatsApiIniName = "TAStatsAPI.ini";
inline constexpr std::string_view kStatsApiSection = "TAGame.MatchStatsExporter_TA";
// What a switched-on file says when the user said nothing else.
inline constexpr std::string_view kSwitchedOnRate = "30";
inline constexpr std::string_view kSwitchedOnPort = "49123";

// What the game will make of the file: its section's PacketSendRate and
// Port as written there (the first of a key written twice), none when missing.
struct StatsApiIniValues {
    std::optional<std::string> packetSendRate;
    std::optional<std::string> port;

    // The game sends only at a rate above 0; a missing or unreadable rate is 0.
    bool on() const;
    // Port as a TCP port, when it is one (1 to 65535).
    std::optional<std::uint16_t> tcpPort() const;
};

// nullopt, with *problem set, for bytes in an encoding that cannot be edited
// as text: UTF-8 with or without a byte-order mark, and UTF-16 LE with one,
// can be.
std::optional<StatsApiIniValues> readStatsApiIni(std::string_view bytes, std::string* problem);

// The bytes with the Stats API switched on: PacketSendRate set to 30 where it
// is missing, 0 or below, or not a whole number (each time it is written), and
// Port=49123 added where it is missing. A missing key is added after the last
// key line of its section, a missing section at the end of the file. Added
// lines end as most of the file's lines do, and with newLine in a file that
// has no line end yet. The same bytes back when the file is on already;
// nullopt, with *problem set, as readStatsApiIni.
std::optional<std::string> switchOnStatsApi(std::string_view bytes, std::string_view newLine,
                                            std::string* problem);

}  // namespace brawlkeeper_app
