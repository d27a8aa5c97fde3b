// A plugin's way into the host console.
//
//   CVarManagerWrapper  registers variables and commands, runs console lines, logs
//
// Every variable handler and command registered through one manager belongs to
// the plugin the host gave it to, and is dropped when that plugin is unloaded.
//
// [x] variables, commands, console lines, log
// [ ] binds, variable removal, permission checks, file logging
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cvar_wrapper.h"

namespace hostsim {
struct PluginContext;
}

// The console as one plugin sees it.
class CVarManagerWrapper {
  public:
    explicit CVarManagerWrapper(hostsim::PluginContext* context) : context_(context) {}

    // Registers a variable, or returns the existing one of that name with its value.
    CVarWrapper registerCvar(std::string name, std::string defaultValue,
                             std::string description = "", bool searchable = true,
                             bool hasMin = false, float min = 0.0f, bool hasMax = false,
                             float max = 0.0f, bool saveToCfg = true);

    // Registers a command; the handler receives every word of the line, the name first.
    void registerNotifier(std::string name, std::function<void(std::vector<std::string>)> handler,
                          std::string description, unsigned char permissions);

    // Runs one console line exactly as if it had been typed.
    void executeCommand(std::string command, bool log = true);

    // Prints "[<plugin class name>] <text>" as one console line.
    void log(std::string text);

  private:
    hostsim::PluginContext* context_;
};
