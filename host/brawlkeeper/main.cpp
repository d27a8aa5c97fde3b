// brawlkeeper: the plugin beside the game, driven by the game's Stats API
// instead of the modding host's hooks, for online matches.
//
//   brawlkeeper [--stats-api tcp://HOST:PORT|ws://HOST:PORT] [--plugin FILE] [--root DIR]
//               [--no-config] [--no-console] [--help] [--version]
//   brawlkeeper [--root DIR] [--port PORT] --send LINE...
//
// Standard input is the plugin's console, as in hostsim, but a line that
// cannot run is reported and the run goes on. The run ends at the end of its
// input (within two seconds, whatever the game does) or on a stop signal,
// saving the settings either way. Exit status, the first that holds:
//   2    the arguments or the root cannot be used
//   141, 129, 130, 143   stopped by SIGPIPE, SIGHUP, SIGINT, SIGTERM
//   1    the plugin failed to load, or the settings could not be saved
//   0    otherwise
// A send's: 0 when the line ran, 1 when it was refused, 3 when nothing
// answers on the port, 2 for arguments that cannot be used.
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <iostream>
#include <memory>
#include <optional>

#include "brawlkeeper_arguments.h"
#include "console_reader.h"
#include "console_runner.h"
#include "cvar_values.h"
#include "default_root.h"
#include "feed_port_file.h"
#include "feed_port_hint.h"
#include "game_connection.h"
#include "host_run.h"
#include "platform.h"
#include "send_line.h"
#include "stop_signals.h"
#include "stop_watch.h"
#include "utf8_path.h"

namespace {

using namespace hostsim;
using namespace brawlkeeper_app;
namespace asio = boost::asio;

// With no saved settings yet, the board counts and the live page is up, on
// the port the README names.
void startLikeAFirstRun(Host& host) {
    host.keepTexts({{"bwk_enable", "1", "brawlkeeper's first run", ""},
                    {"bwk_feed_port", "8950", "brawlkeeper's first run", ""}});
}

void sayWhereItWorks(Host& host, const BrawlkeeperArguments& arguments) {
    std::ostream& out = host.out();
    out << "brawlkeeper: reading the game's Stats API at " << arguments.statsApi.text() << "\n";
    out << "brawlkeeper: stream files and history.csv in "
        << utf8Text(host.options().dataFolder / "Brawlkeeper") << "\n";
    std::string port = host.savedText("bwk_feed_port").value_or("0");
    if (port == "0") {
        out << "brawlkeeper: the live page is off (bwk_feed_port 8950 serves it)\n";
    } else {
        out << "brawlkeeper: live page at http://127.0.0.1:" << port << "/\n";
    }
    out.flush();
}

// bwk_feed_port 0 closes the page without a word from the plugin.
void followPageSwitch(Host& host, FeedPortFile& pageFile) {
    CVarRecord* port = host.console().findVariable("bwk_feed_port");
    if (port != nullptr && readInt(port->value) == 0) pageFile.pageAt(0);
}

// Runs the game's connection, the console and the plugins' work on this
// thread, the one that makes every plugin call, until the input ends or a
// stop signal comes.
void serve(Host& host, const BrawlkeeperArguments& arguments, FeedPortFile& pageFile) {
    asio::io_context io;
    GameConnection game(io, arguments.statsApi, host);
    // Both steps may run twice (the end of input and a signal), and the
    // watch calls nothing once cancelled, even a wait that had already ended.
    StopWatch stopWatch(io);
    auto stop = [&] {
        game.stop();
        stopWatch.cancel();
    };
    std::optional<ConsoleReader> console;
    if (arguments.console) {
        console.emplace(standardInputDescriptor(),
                        ConsoleReader::Handlers{[&](ConsoleLine line) {
                                                    asio::post(io, [&host, &pageFile, line] {
                                                        runConsoleLine(host, "-", line);
                                                        followPageSwitch(host, pageFile);
                                                    });
                                                },
                                                [&] { asio::post(io, stop); }});
    }
    // The plugins' Execute work (the live feed's lines over HTTP) runs on
    // this thread too, between two messages of the game, each piece in turn.
    host.postedWork().setWaker([&io, &host](std::uint64_t number) {
        asio::post(io, [&host, number] {
            host.postedWork().run(number);
            host.out().flush();
        });
    });
    game.start();
    stopWatch.start(stop);
    io.run();
    // What comes from now on waits in the host, and the unload drops it.
    host.postedWork().setWaker(nullptr);
    if (console) console->stop();
}

}  // namespace

int main(int argc, char** argv) {
    prepareStandardStreams("brawlkeeper");
    stopOnSignals();
    BrawlkeeperArguments arguments;
    if (auto status = readBrawlkeeperArguments(utf8Arguments(argc, argv), &arguments)) {
        return *status;
    }
    if (arguments.send && arguments.port) {
        return sendLine(*arguments.port, *arguments.send, std::cout, std::cerr);
    }
    if (arguments.common.root.empty()) {
        std::string problem;
        auto root = defaultRoot(problem);
        if (!root) return refuseArguments("brawlkeeper", problem, kUsage);
        arguments.common.root = *root;
    }
    if (arguments.send) {
        return sendLine(portToSendTo(arguments.common.root), *arguments.send, std::cout, std::cerr);
    }

    std::optional<FeedPortFile> pageFile;
    FeedPortHint console(std::cout, [&pageFile](const std::string& line) {
        if (auto port = feedPortAnnounced(line); port && pageFile) pageFile->pageAt(*port);
    });
    std::ostream out(&console);
    auto run = HostRun::open({"brawlkeeper", arguments.common.root, std::nullopt, &out, &std::cerr},
                             arguments.common.useConfig);
    if (!run) return kUnusableStatus;
    // Only with the root's lock held: a file there is one a run left behind.
    pageFile.emplace(feedPortFile(arguments.common.root), std::cerr);
    // The page closes with the plugin, and the file goes while the lock is held.
    auto finish = [&] {
        int status = run->finish(false);
        pageFile->pageAt(0);
        return status;
    };
    Host& host = run->host();
    if (!run->hasSavedSettings()) startLikeAFirstRun(host);
    // Beside the game there is no local player's controller: every stat
    // message counts, with no spectator's alternation.
    host.world().setLocalPlayerTeam(std::nullopt);
    if (!host.loadPlugin(pluginToLoad(arguments.common.plugin, argv[0]))) return finish();
    sayWhereItWorks(host, arguments);
    serve(host, arguments, *pageFile);
    return finish();
}
