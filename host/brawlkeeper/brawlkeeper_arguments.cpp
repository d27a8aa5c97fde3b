// [x] the common options, --stats-api, --no-console, --help, --version
// [x] --no-browser, --game-config, --switch-on-stats-api
// [x] --send and its --port
#include "brawlkeeper_arguments.h"

#include <iostream>

#include "tcp_port.h"

namespace brawlkeeper_app {

namespace {

constexpr const char* kHelp =
    "Keeps the Brawlkeeper scoreboard beside the game, from the game's Stats API:\n"
    "the stream files, history.csv and the live page, with the plugin's console\n"
    "on standard input (bwk_add blue goals 1, bwk_undo, ...).\n"
    "\n"
    "  --stats-api ADDRESS  the game's Stats API: tcp://HOST:PORT (its Port) or\n"
    "                       ws://HOST:PORT (its WebPort); tcp://127.0.0.1:49123\n"
    "  --plugin FILE        the plugin library; the one beside the program\n"
    "  --root DIR           settings, stream files and history.csv (in DIR/data/Brawlkeeper)\n"
    "  --no-config          neither read nor save the settings\n"
    "  --no-console         read no standard input; run until stopped\n"
    "  --no-browser         open no browser on the control page at the first run\n"
    "  --game-config DIR    the game's config folder (My Games/*/TAGame/Config);\n"
    "                       the one found under Documents or in Proton's prefixes\n"
    "  --switch-on-stats-api  switch the game's Stats API on in its TAStatsAPI.ini\n"
    "                       (PacketSendRate=30, Port=49123), then end\n"
    "\n"
    "  --send LINE...       send one console line (the words after it) to the\n"
    "                       brawlkeeper running on the root, print what it said\n"
    "  --port PORT          its live page's port; else the one it serves now\n";

// --send's line is everything after it, so that a launcher can pass the
// words unquoted.
std::string joinedLine(hostsim::Arguments& arguments) {
    std::string line;
    bool first = true;
    // A flag, not a check for an empty line, decides on the blank, so an empty first word still
    // counts: "" and "a" give " a". The words bwk_add blue goals 1 give "bwk_add blue goals 1",
    // and no words at all give an empty line, which the caller refuses.
    while (auto word = arguments.next()) {
        if (!first) line += ' ';
        line += *word;
        first = false;
    }
    return line;
}

std::optional<std::uint16_t> readPort(hostsim::Arguments& arguments) {
    auto text = arguments.value();
    if (!text) return std::nullopt;
    std::optional<std::uint16_t> port = tcpPortOf(*text);
    // Both a missing value and a bad one end as nullopt; the refusal recorded in arguments is what
    // tells "--port 0" from no --port at all.
    if (!port) arguments.refuse("--port needs a port from 1 to 65535, not \"" + *text + "\"");
    return port;
}

}  // namespace

std::optional<int> readBrawlkeeperArguments(std::vector<std::string> args,
                                            BrawlkeeperArguments* into) {
    std::string problem;
    // The default goes through the same parser as a given address. The result is dereferenced
    // unchecked, so kDefaultAddress must stay an address that parser accepts.
    into->statsApi =
        *stats_api_link::parseStatsApiAddress(stats_api_link::kDefaultAddress, problem);
    hostsim::Arguments arguments(std::move(args));
    // An option of a run, which a send has no use for.
    std::optional<std::string> runOption;
    while (auto argument = arguments.next()) {
        if (hostsim::readCommonOption(arguments, *argument, into->common)) {
            // --root serves a run and a send alike, so it alone of the common options is not held
            // against --send. Later options overwrite runOption: with --no-console --no-browser
            // --send bwk_undo, the refusal names --no-browser.
            if (*argument != "--root") runOption = *argument;
            continue;
        }
        if (*argument == "--send") {
            // This takes every argument left, so --send has to be the last option: in --send
            // bwk_undo --port 9000, the port becomes part of the line.
            into->send = joinedLine(arguments);
            if (into->send->empty()) arguments.refuse("--send needs a console line after it");
        } else if (*argument == "--port") {
            into->port = readPort(arguments);
        } else if (*argument == "--stats-api") {
            runOption = *argument;
            auto text = arguments.value();
            if (!text) continue;
            if (auto address = stats_api_link::parseStatsApiAddress(*text, problem)) {
                into->statsApi = *address;
                // Set even when the address typed equals the default, which statsApi alone could
                // not show.
                into->statsApiGiven = true;
            } else {
                arguments.refuse(problem);
            }
        } else if (*argument == "--no-console") {
            runOption = *argument;
            into->console = false;
        } else if (*argument == "--no-browser") {
            runOption = *argument;
            into->browser = false;
        } else if (*argument == "--game-config") {
            runOption = *argument;
            if (auto folder = arguments.pathValue()) into->gameConfig = *folder;
        } else if (*argument == "--switch-on-stats-api") {
            runOption = *argument;
            into->switchOnStatsApi = true;
        } else if (*argument == "--help" || *argument == "-h") {
            std::cout << kUsage << "\n" << kHelp;
            // Returning from inside the loop skips the checks below it, so --help beside --send is
            // not refused, and what follows it is not read.
            return 0;
        } else if (*argument == "--version") {
            // The build gives the version, from the project's own.
            std::cout << "brawlkeeper " << BWK_VERSION << "\n";
            return 0;
        } else if (hostsim::looksLikeOption(*argument)) {
            arguments.refuse("unknown option " + *argument);
        } else {
            arguments.refuse("unexpected argument " + *argument);
        }
    }
    // Which options clash is known only after the loop, since --port and the run's options may
    // stand before --send. An earlier refusal is kept: these checks add none once there is a
    // problem.
    if (!arguments.problem() && into->send && runOption) {
        arguments.refuse(*runOption + " is for a run, not for --send");
    }
    if (!arguments.problem() && !into->send && into->port) {
        arguments.refuse("--port is for --send");
    }
    // Refusals made in the loop and in the checks above all leave through here, with the usage. By
    // then *into may be partly filled, so a caller must not use it once a status is returned.
    if (arguments.problem()) {
        return hostsim::refuseArguments("brawlkeeper", *arguments.problem(), kUsage);
    }
    return std::nullopt;
}

}  // namespace brawlkeeper_app
