// [x] console lines and Execute work in one queue, in the order they came
// [x] standard input on a reader thread, scripts line by line
#include "hostsim_loop.h"

#include <optional>

#include "console_reader.h"
#include "platform.h"
#include "stop_signals.h"

namespace hostsim {

HostsimLoop::HostsimLoop(Host& host) : host_(host) {
    host_.postedWork().setWaker([this](std::uint64_t number) {
        push({Task::Kind::Work, {}, number});
    });
}

HostsimLoop::~HostsimLoop() {
    host_.postedWork().setWaker(nullptr);
}

void HostsimLoop::push(Task task) {
    {
        std::lock_guard hold(lock_);
        tasks_.push_back(std::move(task));
    }
    pushed_.notify_one();
}

HostsimLoop::Task HostsimLoop::pop() {
    std::unique_lock hold(lock_);
    pushed_.wait(hold, [this] { return !tasks_.empty(); });
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    return task;
}

void HostsimLoop::runArrivedWork() {
    std::uint64_t upTo = 0;
    {
        std::lock_guard hold(lock_);
        for (const Task& task : tasks_) upTo = task.work;
        tasks_.clear();
    }
    if (upTo != 0) host_.postedWork().run(upTo);
    host_.out().flush();
}

ScriptEnd HostsimLoop::runScript(std::istream& lines, const std::string& name) {
    ConsoleLine line;
    for (line.number = 1;; ++line.number) {
        runArrivedWork();
        if (stopSignal() != 0) return ScriptEnd::Stopped;
        if (!std::getline(lines, line.text)) break;
        if (stopSignal() != 0) return ScriptEnd::Stopped;
        if (!runConsoleLine(host_, name, line)) return ScriptEnd::Failed;
    }
    runArrivedWork();
    return stopSignal() != 0 ? ScriptEnd::Stopped : ScriptEnd::Finished;
}

ScriptEnd HostsimLoop::runStandardInput() {
    const bool terminal = standardInputIsTerminal();
    // The prompt is not console output: standard output stays the console alone.
    auto prompt = [&] {
        if (terminal) host_.err() << "> " << std::flush;
    };
    ConsoleReader reader(standardInputDescriptor(),
                         {[this](ConsoleLine line) {
                              push({Task::Kind::Line, std::move(line), 0});
                          },
                          [this] {
                              push({Task::Kind::End, {}, 0});
                          }});
    prompt();
    while (true) {
        Task task = pop();
        // A line read while the stop came may be cut short; it never started.
        if (stopSignal() != 0) return ScriptEnd::Stopped;
        if (task.kind == Task::Kind::End) break;
        if (task.kind == Task::Kind::Work) {
            host_.postedWork().run(task.work);
            host_.out().flush();
            continue;
        }
        if (!runConsoleLine(host_, "-", task.line) && !terminal) return ScriptEnd::Failed;
        prompt();
    }
    if (stopSignal() != 0) return ScriptEnd::Stopped;
    if (terminal) host_.err() << '\n';
    return ScriptEnd::Finished;
}

}  // namespace hostsim
