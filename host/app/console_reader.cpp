// [x] lines handed on from a thread of their own, the end said once
// [x] a wait ended by a stop signal or by the owner
#include "console_reader.h"

#include <istream>
#include <mutex>
#include <string>

#include "console_lines.h"
#include "stop_signals.h"
#include "stoppable_input.h"

namespace hostsim {

struct ConsoleReader::State {
    State(int descriptor, Handlers handlers) : input(descriptor), handlers(std::move(handlers)) {}

    StoppableInput input;
    Handlers handlers;
    // Held while a handler runs, so that stop() waits for the one running.
    std::mutex handing;
    bool stopped = false;
};

ConsoleReader::ConsoleReader(int descriptor, Handlers handlers)
    : state_(std::make_shared<State>(descriptor, std::move(handlers))), thread_(read, state_) {}

ConsoleReader::~ConsoleReader() {
    stop();
}

void ConsoleReader::read(const std::shared_ptr<State>& state) {
    std::istream in(&state->input);
    ConsoleLine line;
    for (line.number = 1; readConsoleLine(in, line); ++line.number) {
        if (stopSignal() != 0) break;
        std::lock_guard hold(state->handing);
        if (state->stopped) return;
        state->handlers.line(ConsoleLine{std::move(line.text), line.number, line.tooLong});
    }
    std::lock_guard hold(state->handing);
    if (!state->stopped) state->handlers.end();
}

void ConsoleReader::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard hold(state_->handing);
        state_->stopped = true;
    }
    if (state_->input.stop()) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

}  // namespace hostsim
