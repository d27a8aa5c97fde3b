// Handles on game objects that live in the host's memory.
//
//   ObjectWrapper                 the raw address of a game object
//   ActorWrapper                  null tests and the actor's team byte
//   PlayerReplicationInfoWrapper  a player's replicated info: its team
//   PriWrapper                    the usual name for the above
//   StatEventWrapper              one stat-ticker event: its name
//   ServerWrapper                 the running match: its clock and its teams
//   TeamWrapper                   one team of a match: its number, name and colour
//   ArrayWrapper<T>               a game array of objects: its count and its items
//   PlayerControllerWrapper       the local player's controller: its PRI
//
// Every handle is a copyable value holding an address; address 0 is a null
// object, and every getter of a null object answers 0 or an empty text.
//
// [x] null tests, team bytes, event names, the match clock, the local PRI
// [x] a match's teams: number, custom name, primary colour
// [ ] every other object and property of the game
#pragma once

#include <cstdint>
#include <string>

#include "sdk_types.h"

// The raw address of a game object.
class ObjectWrapper {
  public:
    explicit ObjectWrapper(std::uintptr_t mem = 0) : memory_address(mem) {}
    std::uintptr_t memory_address;
};

// An actor in the world.
class ActorWrapper : public ObjectWrapper {
  public:
    explicit ActorWrapper(std::uintptr_t mem = 0) : ObjectWrapper(mem) {}
    bool IsNull() const { return memory_address == 0; }
    explicit operator bool() const { return !IsNull(); }
    // The actor's team number; 2 or more means neither team.
    unsigned char GetTeamNum2() const;
};

// A player's replicated info.
class PlayerReplicationInfoWrapper : public ActorWrapper {
  public:
    explicit PlayerReplicationInfoWrapper(std::uintptr_t mem = 0) : ActorWrapper(mem) {}
    // The player's team number: 0 blue, 1 orange.
    unsigned char GetTeamNum() const;
};

// The name the stat-ticker code uses for a player's replicated info.
class PriWrapper : public PlayerReplicationInfoWrapper {
  public:
    explicit PriWrapper(std::uintptr_t mem = 0) : PlayerReplicationInfoWrapper(mem) {}
};

// One stat-ticker event ("Demolish", "Goal", ...).
class StatEventWrapper : public ObjectWrapper {
  public:
    explicit StatEventWrapper(std::uintptr_t mem = 0) : ObjectWrapper(mem) {}
    std::string GetEventName() const;
};

// The number of items of the game array at address, and the address of one
// of them; 0 items, or a null object, for a null array or an index outside it.
int gameArrayCount(std::uintptr_t array);
std::uintptr_t gameArrayItem(std::uintptr_t array, int index);

// A game array of objects, each item a handle of type T.
template <typename T>
class ArrayWrapper : public ObjectWrapper {
  public:
    explicit ArrayWrapper(std::uintptr_t mem = 0) : ObjectWrapper(mem) {}
    int Count() const { return gameArrayCount(memory_address); }
    T Get(int index) const { return T(gameArrayItem(memory_address, index)); }
};

// One team of a match.
class TeamWrapper : public ActorWrapper {
  public:
    explicit TeamWrapper(std::uintptr_t mem = 0) : ActorWrapper(mem) {}
    // 0 blue, 1 orange.
    int GetTeamNum() const;
    // The name the match gives the team (a club's); empty when it gives none.
    std::string GetCustomTeamName() const;
    // The team's primary colour; this host uses 0..255 per channel.
    LinearColor GetPrimaryColor() const;
};

// The running match as the server sees it.
class ServerWrapper : public ActorWrapper {
  public:
    explicit ServerWrapper(std::uintptr_t mem = 0) : ActorWrapper(mem) {}
    int GetSecondsRemaining() const;
    // The match's teams; none for a null match.
    ArrayWrapper<TeamWrapper> GetTeams() const;
};

// The local player's controller.
class PlayerControllerWrapper : public ActorWrapper {
  public:
    explicit PlayerControllerWrapper(std::uintptr_t mem = 0) : ActorWrapper(mem) {}
    PriWrapper GetPRI() const;
};
