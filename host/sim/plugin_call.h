// Whether plugin code is on the host's stack. Every place the host calls into
// a plugin (console handlers and commands, hooks, drawables, load and unload)
// holds a PluginCall for the length of the call, so that the count is right
// even when the plugin throws; the host refuses to unload or load a plugin
// while one is running.
#pragma once

namespace hostsim {

class PluginCalls {
  public:
    bool running() const { return depth_ > 0; }

  private:
    friend class PluginCall;
    int depth_ = 0;
};

class PluginCall {
  public:
    explicit PluginCall(PluginCalls& calls) : calls_(calls) { ++calls_.depth_; }
    ~PluginCall() { --calls_.depth_; }
    PluginCall(const PluginCall&) = delete;
    PluginCall& operator=(const PluginCall&) = delete;

  private:
    PluginCalls& calls_;
};

}  // namespace hostsim
