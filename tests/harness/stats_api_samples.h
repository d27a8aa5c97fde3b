// Stats API messages as the game writes them on the wire: envelopes with
// Data as an escaped JSON text, field names and shapes as recorded. For the
// tests, the benchmarks and the fake game alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bwktest::stats_api_samples {

// A MatchGuid as the game writes one: 32 hexadecimal digits, from SEED.
std::string matchGuid(int seed);

// {"Event":EVENT,"Data":"<DATA escaped>"}: DATA, a JSON object's text, as a
// string.
std::string envelope(std::string_view event, std::string_view data);
// The same with Data as the object itself, as the published documentation
// shows it.
std::string envelopeWithDataObject(std::string_view event, std::string_view data);

// An event that carries only its MatchGuid (MatchCreated, RoundStarted, ...).
std::string guidOnly(std::string_view event, std::string_view guid);

// A StatfeedEvent for EVENT_NAME ("Demolish", "Goal", ...). The players are
// given by team; none leaves that target out. A TeamNum of 0 is left out, as
// the game leaves out zeros.
std::string statfeedEvent(std::string_view guid, std::string_view eventName,
                          std::optional<std::uint8_t> mainTeam,
                          std::optional<std::uint8_t> secondaryTeam = std::nullopt);

std::string clockUpdatedSeconds(std::string_view guid, std::int32_t seconds, bool overtime = false);

// An UpdateState of a 4v4 match, every player with a full Loadout: 8 to 12
// KB on the wire. Players, teams and the ball carry TeamNum fields of their
// own beside Game's TimeSeconds, bOvertime and bReplay.
std::string updateState4v4(std::string_view guid, std::int32_t seconds, bool overtime = false,
                           bool replay = false);

}  // namespace bwktest::stats_api_samples
