// A handle on one console variable that the host owns.
//
//   CVarWrapper  typed getters and change handlers of one variable
//
// Handles are cheap values; the variable lives as long as the host.
//
// [x] the five typed getters and change handlers
// [ ] setting values from plugins, variable metadata beyond the name
#pragma once

#include <functional>
#include <string>

#include "sdk_types.h"

namespace hostsim {
struct CVarRecord;
struct PluginContext;
}  // namespace hostsim

// One console variable. A default-constructed handle is null.
class CVarWrapper {
  public:
    CVarWrapper() = default;
    CVarWrapper(hostsim::CVarRecord* record, hostsim::PluginContext* owner)
        : record_(record), owner_(owner) {}

    bool IsNull() const { return record_ == nullptr; }
    std::string getCVarName() const;

    bool getBoolValue() const;
    int getIntValue() const;
    float getFloatValue() const;
    std::string getStringValue() const;
    LinearColor getColorValue() const;

    // Runs after every set of the variable, with the previous text and the variable.
    void addOnValueChanged(std::function<void(std::string, CVarWrapper)> handler);

  private:
    hostsim::CVarRecord* record_ = nullptr;
    hostsim::PluginContext* owner_ = nullptr;
};
