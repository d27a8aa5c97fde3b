// [x] work handed over from any thread, run on the game thread in order
// [x] the program's loop woken for each piece; a plugin's queued work dropped at its unload
// [ ] the real host's tick: work runs between two frames of the game
#include "posted_work.h"

#include <algorithm>
#include <utility>

namespace hostsim {

void PostedWork::post(PluginContext* owner, std::function<void()> work) {
    std::lock_guard hold(lock_);
    queue_.push_back({++lastNumber_, owner, std::move(work)});
    if (waker_) waker_(lastNumber_);
    posted_.notify_all();
}

void PostedWork::setWaker(Waker waker) {
    std::lock_guard hold(lock_);
    waker_ = std::move(waker);
}

std::size_t PostedWork::run(std::uint64_t upTo) {
    std::size_t ran = 0;
    while (true) {
        std::function<void()> work;
        {
            std::lock_guard hold(lock_);
            if (queue_.empty() || queue_.front().number > upTo) return ran;
            work = std::move(queue_.front().work);
            queue_.pop_front();
        }
        {
            PluginCall call(pluginCalls_);
            work();
            // Destroyed while the call is counted: its code is the plugin's.
            work = nullptr;
        }
        ++ran;
    }
}

bool PostedWork::waitFor(std::chrono::milliseconds time) {
    std::unique_lock hold(lock_);
    return posted_.wait_for(hold, time, [this] { return !queue_.empty(); });
}

void PostedWork::dropOwner(PluginContext* owner) {
    std::deque<Piece> dropped;
    {
        std::lock_guard hold(lock_);
        auto mine = std::stable_partition(queue_.begin(), queue_.end(),
                                          [owner](const Piece& p) { return p.owner != owner; });
        std::move(mine, queue_.end(), std::back_inserter(dropped));
        queue_.erase(mine, queue_.end());
    }
    // Destroyed outside the lock: a destructor may hand over work of its own.
    PluginCall call(pluginCalls_);
    dropped.clear();
}

}  // namespace hostsim
