// [x] variables stored as text, bounds applied on every set, handlers in order
// [x] plugin commands and host commands, one line at a time
// [ ] the real console's history, autocomplete, binds and permission levels
#include "console.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cvar_values.h"
#include "plugin_context.h"

namespace hostsim {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// Quotes may open and close in the middle of a word, so ab"c d"e gives the single word abc de, and
// "" alone gives an empty word. *error is written only when the result is nullopt.
std::optional<std::vector<std::string>> splitWords(std::string_view line, std::string* error) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) break;
        std::string word;
        while (i < line.size() && !isBlank(line[i])) {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            // A quoted stretch; \" and \\ stand for themselves inside it.
            ++i;
            while (true) {
                if (i == line.size()) {
                    *error = "unterminated quote";
                    return std::nullopt;
                }
                char c = line[i++];
                if (c == '"') break;
                // Before any other character a backslash is kept as typed, so "C:\dir" stays
                // whole. Outside quotes it is always an ordinary character.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    c = line[i++];
                word += c;
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::string quoteWord(std::string_view value) {
    std::string quoted = "\"";
    for (char c : value) {
        // Escapes just the two characters that splitWords unescapes: a"b becomes "a\"b" and reads
        // back as a"b.
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

CVarRecord& Console::registerVariable(CVarRegistration r, PluginContext* owner) {
    auto found = variables_.find(r.name);
    if (found == variables_.end()) {
        // Nodes of a std::map keep their address while others come and go, so order_ and the
        // returned reference may point into the map.
        found = variables_.emplace(r.name, CVarRecord{}).first;
        // Stored directly instead of through setVariable, so a first registration runs no change
        // handlers.
        found->second.value = r.defaultValue;
        order_.push_back(&found->second);
        registrations_.push_back(r.name);
    }
    CVarRecord& v = found->second;
    // Registering again updates the registration; the text stays.
    static_cast<CVarRegistration&>(v) = std::move(r);
    // A plugin is listed once however often it registers the variable. dropOwner removes the
    // variable when this list loses its last entry.
    if (owner != nullptr && std::find(v.owners.begin(), v.owners.end(), owner) == v.owners.end()) {
        v.owners.push_back(owner);
    }
    return v;
}

CVarRecord* Console::findVariable(std::string_view name) {
    auto found = variables_.find(name);
    return found == variables_.end() ? nullptr : &found->second;
}

void Console::setVariable(CVarRecord& variable, std::string text) {
    // A text is checked by both of its readings, so that neither typed getter
    // can see a value outside the bounds; the float reading wins when they
    // point to different bounds. The int reading is held to the bounds' own
    // int readings, so that a bound that is not whole still stands.
    double number = readBoundedNumber(text);
    // The readings can differ: "1e3" is 1000 as a float but 1 as an int. With bounds 5 to 100 the
    // float reading is too large, so the text becomes "100", although the int reading alone would
    // point to 5.
    double whole = readInt(text);
    auto below = [&](double x, double min) { return variable.hasMin && x < min; };
    auto above = [&](double x, double max) { return variable.hasMax && x > max; };
    // With a minimum of 0.5 the text "0.7" reads as the int 0. Compared with 0.5 it would be
    // refused; compared with the truncated 0 it stands.
    double wholeMin = std::trunc(variable.min), wholeMax = std::trunc(variable.max);
    if (below(number, variable.min) || (!above(number, variable.max) && below(whole, wholeMin))) {
        text = formatFloat(variable.min);
    } else if (above(number, variable.max) || above(whole, wholeMax)) {
        text = formatFloat(variable.max);
    }
    variable.badTextReported = false;
    // The new text is stored before any handler runs, so a getter called in a handler sees it,
    // while the old text is passed as an argument. Handlers run even when both texts are equal.
    std::string previous = std::exchange(variable.value, std::move(text));
    // A handler may attach further handlers; those run from the next set on.
    auto handlers = variable.handlers;
    for (auto& handler : handlers) {
        PluginCall call(pluginCalls_);
        // Each handler gets a handle made for its own owner, not for whoever set the variable.
        handler.run(previous, CVarWrapper(&variable, handler.owner));
    }
}

void Console::reportBadText(CVarRecord& variable, const char* expected, const std::string& readAs) {
    // Stays silent until setVariable clears the flag, so a getter called every frame doesn't flood
    // the error stream.
    if (variable.badTextReported) return;
    variable.badTextReported = true;
    err_ << program_ << ": " << variable.name << ": \"" << variable.value << "\" is not "
         << expected << "; read as " << readAs << '\n';
}

void Console::addHandler(CVarRecord& variable, PluginContext* owner,
                         std::function<void(std::string, CVarWrapper)> handler) {
    variable.handlers.push_back({owner, std::move(handler)});
}

bool Console::addPluginCommand(std::string name, PluginContext* owner, PluginCommand handler,
                               std::string description, unsigned char permissions) {
    // Variables and commands share one set of names here, and a plugin can't replace a command
    // that exists, not even its own.
    if (commands_.count(name) != 0 || variables_.count(name) != 0) {
        err_ << program_ << ": " << owner->className << " cannot register command " << name
             << ": the name is taken\n";
        return false;
    }
    if (std::find(registrations_.begin(), registrations_.end(), name) == registrations_.end()) {
        registrations_.push_back(name);
    }
    commands_[std::move(name)] =
        CommandRecord{owner, nullptr, std::move(handler), std::move(description), permissions};
    return true;
}

// Replaces any command of the same name without a check and leaves registrations_ alone, so host
// commands are listed by hostCommands instead.
void Console::addHostCommand(std::string name, HostCommand handler) {
    commands_[std::move(name)] = CommandRecord{nullptr, std::move(handler), nullptr, "", 0};
}

// Commands are looked up before variables. Blank lines and lines whose first visible character is
// # do nothing and, like a line that ran, return nullopt.
std::optional<std::string> Console::execute(std::string_view line) {
    std::size_t first = 0;
    while (first < line.size() && isBlank(line[first])) ++first;
    if (first == line.size() || line[first] == '#') return std::nullopt;

    std::string error;
    auto words = splitWords(line, &error);
    if (!words) return error;
    if (words->empty()) return std::nullopt;
    const std::string& name = words->front();

    if (auto command = commands_.find(name); command != commands_.end()) {
        if (command->second.host) return command->second.host(*words);
        // Copied, so that a command may replace commands while it runs.
        PluginCommand run = command->second.plugin;
        // Lives until the return below, so it spans the whole run of the command.
        PluginCall call(pluginCalls_);
        run(*words);
        return std::nullopt;
    }
    CVarRecord* variable = findVariable(name);
    if (variable == nullptr) return "unknown command or variable: " + name;
    if (words->size() == 1) {
        out_ << variable->name << " = \"" << variable->value << "\"\n";
        return std::nullopt;
    }
    std::string value = (*words)[1];
    // Unquoted words are joined by single blanks, so three blanks between a and b are stored as
    // one; a quoted value keeps its own. A lone "" sets the empty text.
    for (std::size_t i = 2; i < words->size(); ++i) value += " " + (*words)[i];
    setVariable(*variable, std::move(value));
    return std::nullopt;
}

const CommandRecord* Console::findCommand(std::string_view name) const {
    auto found = commands_.find(name);
    return found == commands_.end() ? nullptr : &found->second;
}

std::vector<std::string> Console::hostCommands() const {
    std::vector<std::string> names;
    for (const auto& [name, command] : commands_) {
        if (command.host) names.push_back(name);
    }
    return names;
}

// Names are gathered in gone first and erased afterwards, because erasing a variable inside the
// loop over variables_ would invalidate its iterator.
void Console::dropOwner(PluginContext* owner) {
    std::vector<std::string> gone;
    for (auto& [name, variable] : variables_) {
        std::erase_if(variable.handlers, [owner](const auto& h) { return h.owner == owner; });
        // The plugin must have been among the owners: a variable with no owners at all gives a
        // count of 0 here and stays.
        if (std::erase(variable.owners, owner) != 0 && variable.owners.empty())
            gone.push_back(name);
    }
    std::erase_if(commands_, [owner, &gone](const auto& entry) {
        // Host commands also carry a null owner, so the test on host keeps them even if owner is
        // null.
        bool drop = entry.second.host == nullptr && entry.second.owner == owner;
        if (drop) gone.push_back(entry.first);
        return drop;
    });
    for (const std::string& name : gone) {
        std::erase(registrations_, name);
        if (auto found = variables_.find(name); found != variables_.end()) {
            // The pointer leaves order_ while the record still exists; after the erase from
            // variables_ it would dangle.
            std::erase(order_, &found->second);
            variables_.erase(found);
        }
    }
}

}  // namespace hostsim
