// What the host knows of one loaded plugin: everything the plugin registers
// is tagged with its context, so that unloading can drop exactly that.
#pragma once

#include <string>

namespace hostsim {

class Host;

struct PluginContext {
    Host* host = nullptr;
    std::string className;
};

}  // namespace hostsim
