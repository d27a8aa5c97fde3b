/*
 * Passes each line to the console, copying it first into the open SaidLines through one shared
 * pointer.
 */
#include "plugin/console_says.h"

#include <utility>

namespace brawlkeeper {

namespace {

// The game thread's open SaidLines.
std::vector<std::string>* keeping = nullptr;

}  // namespace

void say(CVarManagerWrapper& console, const std::string& text) {
    if (keeping != nullptr) keeping->push_back(text);
    console.log(text);
}

SaidLines::SaidLines() {
    keeping = &lines_;
}

// Runs before lines_ is destroyed, so no later say reaches a dead vector.
SaidLines::~SaidLines() {
    keeping = nullptr;
}

std::vector<std::string> SaidLines::take() {
    return std::exchange(lines_, {});
}

}  // namespace brawlkeeper
