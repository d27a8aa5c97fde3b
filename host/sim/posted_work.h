// The game thread's queue: work a plugin hands over from any thread
// (GameWrapper::Execute), run on the thread that makes every plugin call,
// in the order it came. The host program's loop is woken for each piece
// (hostsim's main loop, brawlkeeper's io_context); a host with no waker
// runs its work only when asked.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "plugin_call.h"

namespace hostsim {

struct PluginContext;

class PostedWork {
  public:
    // Called once for each piece handed over, with its number (from 1, in
    // order), on the thread that hands it over and while the queue's lock is
    // held: it may only pass the number on, never run work itself.
    using Waker = std::function<void(std::uint64_t number)>;

    explicit PostedWork(PluginCalls& pluginCalls) : pluginCalls_(pluginCalls) {}

    // Any thread. The work is the owner's: its code, and the code that
    // destroys it, are the owner's library's.
    void post(PluginContext* owner, std::function<void()> work);
    // Replaces the waker; null for none. Once it returns, the old waker is
    // called no more.
    void setWaker(Waker waker);

    // The game thread: runs, one at a time and in order, every piece numbered
    // up to `upTo` that is still queued; how many ran. A piece posted while
    // they run waits for its own turn.
    std::size_t run(std::uint64_t upTo = UINT64_MAX);
    // The game thread: waits until work is queued or the time passes; true
    // when work is queued.
    bool waitFor(std::chrono::milliseconds time);
    // The game thread: destroys the owner's queued work unrun (at its
    // unload, while its library is still loaded).
    void dropOwner(PluginContext* owner);

  private:
    struct Piece {
        std::uint64_t number;
        PluginContext* owner;
        std::function<void()> work;
    };

    PluginCalls& pluginCalls_;
    std::mutex lock_;
    std::condition_variable posted_;
    std::deque<Piece> queue_;
    std::uint64_t lastNumber_ = 0;
    Waker waker_;
};

}  // namespace hostsim
