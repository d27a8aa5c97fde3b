// A list of callbacks, each tagged with the plugin that owns it. Safe to
// change while it runs: callbacks added during a run wait for the next one,
// and removed ones are only destroyed once no run is in progress. A retired
// entry stays in place, as a sloppy host leaves it, but is never called.
#pragma once

#include <functional>
#include <list>

#include "plugin_call.h"

namespace hostsim {

struct PluginContext;

template <typename... Args>
class OwnedCallbacks {
  public:
    void add(PluginContext* owner, std::function<void(Args...)> run) {
        entries_.push_back({owner, std::move(run), false});
    }

    void removeOwner(PluginContext* owner) {
        for (auto& entry : entries_) {
            if (entry.owner == owner) entry.removed = true;
        }
        compact();
    }

    // The callable goes now, while the code it points into is still loaded.
    void retireOwner(PluginContext* owner) {
        for (auto& entry : entries_) {
            if (entry.owner != owner || entry.removed) continue;
            entry.owner = nullptr;
            entry.retired = true;
            entry.run = nullptr;
        }
    }

    // Returns how many retired entries the run passed over.
    template <typename... CallArgs>
    std::size_t runAll(PluginCalls& pluginCalls, CallArgs&&... args) {
        Run run(*this);
        PluginCall call(pluginCalls);
        std::size_t count = entries_.size();
        std::size_t retired = 0;
        auto entry = entries_.begin();
        for (std::size_t i = 0; i < count; ++i, ++entry) {
            if (entry->retired) {
                ++retired;
            } else if (!entry->removed) {
                entry->run(args...);
            }
        }
        return retired;
    }

    // Entries that can still run.
    std::size_t size() const {
        std::size_t live = 0;
        for (const auto& entry : entries_) live += entry.removed || entry.retired ? 0 : 1;
        return live;
    }
    bool empty() const { return size() == 0; }

  private:
    struct Entry {
        PluginContext* owner;
        std::function<void(Args...)> run;
        bool removed;
        bool retired = false;
    };

    // A run in progress; the last one to end destroys what was removed meanwhile,
    // also when a callback throws.
    struct Run {
        explicit Run(OwnedCallbacks& list) : list(list) { ++list.running_; }
        ~Run() {
            --list.running_;
            list.compact();
        }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
        OwnedCallbacks& list;
    };

    void compact() {
        if (running_ == 0) entries_.remove_if([](const Entry& e) { return e.removed; });
    }

    std::list<Entry> entries_;
    int running_ = 0;
};

}  // namespace hostsim
