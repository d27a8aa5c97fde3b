// [x] CVarWrapper getters and change handlers, CVarManagerWrapper
//     registration, commands, executeCommand and log
// [ ] setValue from plugins, variable removal, binds, permission checks
#include "console.h"
#include "cvar_manager_wrapper.h"
#include "cvar_values.h"
#include "host.h"
#include "plugin_context.h"

using hostsim::CVarRecord;

// Every getter in this class checks record_ first, so a wrapper with no record can still be asked:
// it answers with empty text, false, zero or a default colour and never dereferences the null.
std::string CVarWrapper::getCVarName() const {
    return record_ ? record_->name : "";
}
// The plugin is told nothing by a getter; the person at the console is, on
// the error stream, when the text is not what the getter reads.
namespace {
// The shared last step of the bool, int, float and colour getters. By then the value is settled,
// so nothing here can change what the plugin receives; readAs is that same value as text, so the
// message shows what was actually returned.
void reportUnless(CVarRecord* record, hostsim::PluginContext* owner, bool clean,
                  const char* expected, const std::string& readAs) {
    // The host is reached only through owner, so a wrapper without one still reads its value but
    // reports nothing.
    if (clean || owner == nullptr) return;
    owner->host->console().reportBadText(*record, expected, readAs);
}
}  // namespace

// The text is read afresh on each call, so a changed value shows at once. It is held to the same
// whole-number test as in getIntValue, though readBool does the reading.
bool CVarWrapper::getBoolValue() const {
    if (record_ == nullptr) return false;
    bool value = hostsim::readBool(record_->value);
    reportUnless(record_, owner_, hostsim::isCleanInt(record_->value), "a whole number",
                 value ? "1" : "0");
    return value;
}
// With no record the result is 0, which a caller cannot tell from a variable that holds 0.
int CVarWrapper::getIntValue() const {
    if (record_ == nullptr) return 0;
    int value = hostsim::readInt(record_->value);
    reportUnless(record_, owner_, hostsim::isCleanInt(record_->value), "a whole number",
                 std::to_string(value));
    return value;
}
float CVarWrapper::getFloatValue() const {
    if (record_ == nullptr) return 0.0f;
    float value = hostsim::readFloat(record_->value);
    reportUnless(record_, owner_, hostsim::isCleanFloat(record_->value), "a number",
                 hostsim::formatFloat(value));
    return value;
}
// Text is handed over as it stands. No reading can go wrong here, so nothing is reported.
std::string CVarWrapper::getStringValue() const {
    return record_ ? record_->value : "";
}
LinearColor CVarWrapper::getColorValue() const {
    if (record_ == nullptr) return {};
    LinearColor value = hostsim::readColor(record_->value);
    reportUnless(record_, owner_, hostsim::isCleanColor(record_->value), "a colour",
                 hostsim::formatColor(value));
    return value;
}

// Without a record or an owner the handler is dropped silently. The owner goes along with it, so
// the console knows whose handler it holds.
void CVarWrapper::addOnValueChanged(std::function<void(std::string, CVarWrapper)> handler) {
    if (record_ == nullptr || owner_ == nullptr) return;
    owner_->host->console().addHandler(*record_, owner_, std::move(handler));
}

// The returned wrapper holds a pointer to the console's record, not a copy, so the record has to
// stay at its address for as long as any wrapper made from it is in use.
CVarWrapper CVarManagerWrapper::registerCvar(std::string name, std::string defaultValue,
                                             std::string description, bool searchable, bool hasMin,
                                             float min, bool hasMax, float max, bool saveToCfg) {
    // The braced values fill the console's argument by position. Swapping two neighbours of one
    // type, such as searchable and hasMin, would still compile and mix up their meaning.
    CVarRecord& record = context_->host->console().registerVariable(
        {std::move(name), std::move(defaultValue), std::move(description), searchable, hasMin, min,
         hasMax, max, saveToCfg},
        context_);
    return CVarWrapper(&record, context_);
}

void CVarManagerWrapper::registerNotifier(std::string name,
                                          std::function<void(std::vector<std::string>)> handler,
                                          std::string description, unsigned char permissions) {
    context_->host->console().addPluginCommand(std::move(name), context_, std::move(handler),
                                               std::move(description), permissions);
}

void CVarManagerWrapper::executeCommand(std::string command, bool log) {
    (void)log;
    hostsim::Host& host = *context_->host;
    // execute returns a reason only on failure. It is written to the error stream with the
    // plugin's class name, and the plugin itself gets no sign that its command failed.
    if (auto error = host.console().execute(command)) {
        host.err() << host.options().program << ": " << context_->className << " ran \"" << command
                   << "\": " << *error << "\n";
    }
}

void CVarManagerWrapper::log(std::string text) {
    context_->host->out() << '[' << context_->className << "] " << text << '\n';
}
