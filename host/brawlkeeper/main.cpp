// brawlkeeper: the plugin beside the game, driven by the game's Stats API
// instead of the modding host's hooks, for online matches.
//
//   brawlkeeper [--stats-api tcp://HOST:PORT|ws://HOST:PORT] [--plugin FILE] [--root DIR]
//               [--no-config] [--no-console] [--no-browser] [--game-config DIR]
//               [--switch-on-stats-api] [--help] [--version]
//   brawlkeeper [--root DIR] [--port PORT] --send LINE...
//
// Standard input is the plugin's console, as in hostsim, but a line that
// cannot run is reported and the run goes on. The run ends at the end of its
// input (within two seconds, whatever the game does) or on a stop signal,
// saving the settings either way. --switch-on-stats-api only switches the
// game's Stats API on (0 when it is on, 1 when it could not be). A double-
// clicked run that fails waits for a key before its window closes. Exit
// status, the first that holds:
//   2    the arguments or the root cannot be used
//   141, 129, 130, 143   stopped by SIGPIPE, SIGHUP, SIGINT, SIGTERM
//   1    the plugin failed to load, or the settings could not be saved
//   0    otherwise
// A send's: 0 when the line ran, 1 when it was refused, 3 when nothing
// answers on the port, 2 for arguments that cannot be used.
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "brawlkeeper_arguments.h"
#include "console_queue.h"
#include "console_reader.h"
#include "console_runner.h"
#include "console_window.h"
#include "control_page_opening.h"
#include "cvar_values.h"
#include "default_root.h"
#include "feed_port_file.h"
#include "feed_port_hint.h"
#include "game_connection.h"
#include "host_run.h"
#include "platform.h"
#include "send_line.h"
#include "stats_api_ini_file.h"
#include "stop_signals.h"
#include "stop_watch.h"
#include "utf8_path.h"

namespace {

using namespace hostsim;
using namespace brawlkeeper_app;
namespace asio = boost::asio;

// With no saved settings yet, the board counts and the live page is up, on
// the port the README names. Set once the plugin is loaded, as a user would
// type them, so that the run saves them and the next one is no first run.
void startLikeAFirstRun(Host& host) {
    host.console().execute("bwk_enable 1");
    host.console().execute("bwk_feed_port 8950");
}

void sayWhereItWorks(Host& host, const BrawlkeeperArguments& arguments,
                     const StatsApiIniFinding& gameConfig) {
    std::ostream& out = host.out();
    out << "brawlkeeper: reading the game's Stats API at " << arguments.statsApi.text();
    if (!arguments.statsApiGiven && gameConfig.file) {
        out << " (from " << utf8Text(*gameConfig.file) << ")";
    }
    out << "\n";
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
void serve(Host& host, const BrawlkeeperArguments& arguments, FeedPortFile& pageFile,
           const StatsApiIniFinding& gameConfig) {
    asio::io_context io;
    GameConnection game(io, arguments.statsApi, host);
    if (gameConfig.offIn) {
        game.sayAfterFirstWait("stats api: the game's Stats API is off in " +
                               utf8Text(*gameConfig.offIn) +
                               "; run brawlkeeper --switch-on-stats-api, then restart the game");
    }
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
    // A console nobody reads must not hold the plugin's calls.
    queueStandardStreams("brawlkeeper");
    // history.csv's lines that no file could take are shown on the console as
    // the last place they are kept; a record line begins with its time, and no
    // other line of the plugin's begins with a digit.
    for (char digit = '0'; digit <= '9'; ++digit) {
        queuedStandardOutput()->keepLinesStartingWith(std::string("[Brawlkeeper] ") + digit);
    }
    stopOnSignals();
    BrawlkeeperArguments arguments;
    if (auto status = readBrawlkeeperArguments(utf8Arguments(argc, argv), &arguments)) {
        return *status;
    }
    if (arguments.send && arguments.port) {
        return sendLine(*arguments.port, *arguments.send, std::cout, std::cerr);
    }
    if (arguments.switchOnStatsApi) {
        return switchOnStatsApiInFolder(arguments.gameConfig, gameConfigRoots(), std::cout,
                                        std::cerr);
    }
    // A run whose reasons would vanish with its window keeps it for a key.
    auto ended = [&](int status) {
        return closeWindowAfterKey(status, arguments.console && !arguments.send);
    };
    if (arguments.common.root.empty()) {
        std::string problem;
        auto root = defaultRoot(problem);
        if (!root) return ended(refuseArguments("brawlkeeper", problem, kUsage));
        arguments.common.root = *root;
    }
    if (arguments.send) {
        return sendLine(portToSendTo(arguments.common.root), *arguments.send, std::cout, std::cerr);
    }
    StatsApiIniFinding gameConfig = findStatsApiIni(arguments.gameConfig, gameConfigRoots());
    if (!arguments.statsApiGiven && gameConfig.file) {
        arguments.statsApi.port =
            gameConfig.values.tcpPort().value_or(stats_api_link::kDefaultTcpPort);
    }

    std::optional<FeedPortFile> pageFile;
    // The page's port as the plugin last said it, for its file and the first
    // run's browser.
    std::optional<std::uint16_t> servedPort;
    FeedPortHint console(std::cout, [&pageFile, &servedPort](const std::string& line) {
        auto port = feedPortAnnounced(line);
        if (!port) return;
        servedPort = *port != 0 ? std::optional(static_cast<std::uint16_t>(*port)) : std::nullopt;
        if (pageFile) pageFile->pageAt(*port);
    });
    std::ostream out(&console);
    auto run = HostRun::open({"brawlkeeper", arguments.common.root, std::nullopt, &out, &std::cerr},
                             arguments.common.useConfig);
    if (!run) return ended(kUnusableStatus);
    // Only with the root's lock held: a file there is one a run left behind.
    pageFile.emplace(feedPortFile(arguments.common.root), std::cerr);
    // The page closes with the plugin, and the file goes while the lock is held.
    auto finish = [&] {
        int status = run->finish(false);
        pageFile->pageAt(0);
        return ended(status);
    };
    Host& host = run->host();
    const bool firstRun = !run->hasSavedSettings();
    // Beside the game there is no local player's controller: every stat
    // message counts, with no spectator's alternation.
    host.world().setLocalPlayerTeam(std::nullopt);
    if (!host.loadPlugin(pluginToLoad(arguments.common.plugin, argv[0]))) return finish();
    if (firstRun) startLikeAFirstRun(host);
    sayWhereItWorks(host, arguments, gameConfig);
    // A run without saved settings to read (--no-config) is no user's first.
    if (firstRun && arguments.common.useConfig && arguments.browser) {
        openControlPage(servedPort, out);
    }
    serve(host, arguments, *pageFile, gameConfig);
    return finish();
}
