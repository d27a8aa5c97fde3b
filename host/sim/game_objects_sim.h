// The game objects of the simulated world, as they lie in the host's memory.
// The SDK wrappers hold their addresses; every actor starts with its team byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk_types.h"

namespace hostsim {

struct SimActor {
    std::uint8_t teamNum = 0;
};

struct SimPri : SimActor {};

struct SimStatEvent {
    std::string eventName;
};

// A game array: the addresses of its items.
struct SimObjectArray {
    std::vector<std::uintptr_t> items;
};

// A team of a match; its team byte is its number.
struct SimTeam : SimActor {
    std::string customName;
    LinearColor primaryColor;
};

struct SimMatch : SimActor {
    std::int32_t secondsRemaining = 300;
    // The address of the SimObjectArray of the match's teams.
    std::uintptr_t teams = 0;
};

struct SimPlayerController : SimActor {
    SimPri* pri = nullptr;
};

// The parameter block of the HUD's stat-ticker function: three object addresses.
struct StatTickerParams {
    std::uintptr_t receiver;
    std::uintptr_t otherPri;
    std::uintptr_t statEvent;
};
static_assert(sizeof(StatTickerParams) == 24);

template <typename T>
std::uintptr_t addressOf(T* object) {
    return reinterpret_cast<std::uintptr_t>(object);
}

template <typename T>
T* objectAt(std::uintptr_t address) {
    return reinterpret_cast<T*>(address);
}

}  // namespace hostsim
