// A test's helper: starts brawlkeeper in FOLDER as the tests start it, says
// its process id in FOLDER/child.pid and waits to be killed, which no
// destructor outlives.
#include <chrono>
#include <string>
#include <thread>

#include "harness.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const bwktest::fs::path folder = argv[1];
    bwktest::BrawlkeeperProcess program(
        {"--root", (folder / "root").string(), "--plugin", bwktest::pluginPath().string(),
         "--no-console", "--stats-api", "tcp://127.0.0.1:9"},
        folder);
    bwktest::writeFile(folder / "child.pid.part", std::to_string(program.processId()));
    bwktest::fs::rename(folder / "child.pid.part", folder / "child.pid");
    std::this_thread::sleep_for(std::chrono::hours(1));
    return 0;
}
