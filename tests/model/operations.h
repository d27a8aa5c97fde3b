// The steps of a random session: what the host, the world, the user or the
// file system does next. Each step is plain data that can run in any state,
// so a failing session can be cut down by leaving steps out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bwkmodel {

enum class OpKind {
    Stat,        // a stat-ticker message; team -1: null receiver
    Player,      // the local player's team; -1: no controller
    Match,       // 0 none, 1 local, 2 online
    Clock,       // a clock update with these seconds
    Set,         // a variable set to value
    Query,       // a variable named alone on the console
    Reset,       // the reset command, with words after it
    MatchStart,  // both match-start game functions
    MatchHook,   // one of them (number 0 or 1)
    Frame,       // one traced frame of width x height
    RemoveFolder,
    RestoreEmptyFolder,
    RestoreOldFolder,
    BlockFolder,  // a file where the output folder was
    Unload,
    Load,
    Add,   // a bwk_add line, good or bad
    Undo,  // a bwk_undo line, with words after it or not
};

// How a variable set reaches the host.
enum class SetRoute { Line, Quoted, Direct };

struct Op {
    OpKind kind = OpKind::Frame;
    std::string name;   // event or variable name
    std::string value;  // the text the variable receives
    std::string line;   // the console line, for steps that are one
    std::int64_t number = 0;
    std::int64_t width = 0, height = 0;
    SetRoute route = SetRoute::Line;
};

class Random;

// The steps of a reproducible random session, one at a time.
class SessionSource {
  public:
    explicit SessionSource(std::uint64_t seed);
    ~SessionSource();
    SessionSource(const SessionSource&) = delete;
    SessionSource& operator=(const SessionSource&) = delete;
    Op next();

  private:
    std::unique_ptr<Random> random_;
    std::size_t produced_ = 0;
    std::vector<std::pair<std::size_t, Op>> pending_;  // steps due at a later count
};

// The first steps of the session of that seed.
std::vector<Op> generateSession(std::uint64_t seed, std::size_t steps);

// One line a person can read: the console line, or what happened instead.
std::string describe(const Op& op);

}  // namespace bwkmodel
