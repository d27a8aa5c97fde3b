// The host console: variables, commands and the line language of hostsim.
//
// Variables are stored as text. Variables, handlers and commands belong to
// the plugins that registered them (or to the host, owner null) and go with
// the last of them: the console never names what no loaded plugin answers.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cvar_wrapper.h"
#include "plugin_call.h"

namespace hostsim {

struct PluginContext;

// The nine values a variable is registered with.
struct CVarRegistration {
    std::string name;
    std::string defaultValue;
    std::string description;
    bool searchable = true;
    bool hasMin = false;
    float min = 0.0f;
    bool hasMax = false;
    float max = 0.0f;
    bool save = true;
};

// A registered variable: its registration, its text and its change handlers.
struct CVarRecord : CVarRegistration {
    struct Handler {
        PluginContext* owner;
        std::function<void(std::string, CVarWrapper)> run;
    };

    std::string value;
    std::vector<Handler> handlers;
    // A typed read of bad text is reported once per set.
    bool badTextReported = false;
    // Every plugin that registered it; a variable the host made has none.
    std::vector<PluginContext*> owners;
};

// A host command reports a bad line by returning what is wrong.
using HostCommand = std::function<std::optional<std::string>(const std::vector<std::string>&)>;
using PluginCommand = std::function<void(std::vector<std::string>)>;

// A registered command: the host's own (owner null) or a plugin's.
struct CommandRecord {
    PluginContext* owner = nullptr;
    HostCommand host;
    PluginCommand plugin;
    std::string description;
    unsigned char permissions = 0;
};

// Splits a console line into words; nullopt with *error set for a bad line.
std::optional<std::vector<std::string>> splitWords(std::string_view line, std::string* error);
// Quotes a value so that splitWords gives it back as one word.
std::string quoteWord(std::string_view value);

class Console {
  public:
    // program names the host's program in diagnostics.
    Console(std::ostream& out, std::ostream& err, std::string program, PluginCalls& pluginCalls)
        : out_(out), err_(err), program_(std::move(program)), pluginCalls_(pluginCalls) {}

    // A new variable starts at its default; an existing one keeps its value.
    CVarRecord& registerVariable(CVarRegistration registration, PluginContext* owner = nullptr);
    CVarRecord* findVariable(std::string_view name);
    // Applies the bounds, stores the text, then runs every handler in order.
    void setVariable(CVarRecord& variable, std::string text);
    // "<program>: <name>: "<text>" is not <expected>; read as <readAs>" on the
    // error stream, the first time since the variable was last set.
    void reportBadText(CVarRecord& variable, const char* expected, const std::string& readAs);
    void addHandler(CVarRecord& variable, PluginContext* owner,
                    std::function<void(std::string, CVarWrapper)> handler);

    // False (and a diagnostic) when the name is taken.
    bool addPluginCommand(std::string name, PluginContext* owner, PluginCommand handler,
                          std::string description, unsigned char permissions);
    void addHostCommand(std::string name, HostCommand handler);

    // Runs one line; returns what is wrong when it cannot run.
    std::optional<std::string> execute(std::string_view line);

    // Drops every handler and command of a plugin, and each variable that no
    // other plugin registered too.
    void dropOwner(PluginContext* owner);

    // Variables in the order they were first registered.
    const std::vector<CVarRecord*>& variables() const { return order_; }
    // Names of variables and plugin commands, in the order they were first registered.
    const std::vector<std::string>& registrations() const { return registrations_; }
    const CommandRecord* findCommand(std::string_view name) const;
    // The names of the host's own commands, in name order.
    std::vector<std::string> hostCommands() const;
    std::ostream& out() { return out_; }
    std::ostream& err() { return err_; }

  private:
    std::ostream& out_;
    std::ostream& err_;
    std::string program_;
    PluginCalls& pluginCalls_;
    std::map<std::string, CVarRecord, std::less<>> variables_;
    std::vector<CVarRecord*> order_;
    std::vector<std::string> registrations_;
    std::map<std::string, CommandRecord, std::less<>> commands_;
};

}  // namespace hostsim
