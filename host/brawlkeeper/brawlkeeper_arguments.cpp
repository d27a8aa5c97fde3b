// [x] the common options, --stats-api, --no-console, --help, --version
// [x] --send and its --port
#include "brawlkeeper_arguments.h"

#include <charconv>
#include <iostream>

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
    "\n"
    "  --send LINE...       send one console line (the words after it) to the\n"
    "                       brawlkeeper running on the root, print what it said\n"
    "  --port PORT          its live page's port; else the one it serves now\n";

// --send's line is everything after it, so that a launcher can pass the
// words unquoted.
std::string joinedLine(hostsim::Arguments& arguments) {
    std::string line;
    bool first = true;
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
    unsigned port = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), port);
    if (error != std::errc() || end != text->data() + text->size() || port < 1 || port > 65535) {
        arguments.refuse("--port needs a port from 1 to 65535, not \"" + *text + "\"");
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(port);
}

}  // namespace

std::optional<int> readBrawlkeeperArguments(std::vector<std::string> args,
                                            BrawlkeeperArguments* into) {
    std::string problem;
    into->statsApi =
        *stats_api_link::parseStatsApiAddress(stats_api_link::kDefaultAddress, problem);
    hostsim::Arguments arguments(std::move(args));
    // An option of a run, which a send has no use for.
    std::optional<std::string> runOption;
    while (auto argument = arguments.next()) {
        if (hostsim::readCommonOption(arguments, *argument, into->common)) {
            if (*argument != "--root") runOption = *argument;
            continue;
        }
        if (*argument == "--send") {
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
            } else {
                arguments.refuse(problem);
            }
        } else if (*argument == "--no-console") {
            runOption = *argument;
            into->console = false;
        } else if (*argument == "--help" || *argument == "-h") {
            std::cout << kUsage << "\n" << kHelp;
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
    if (!arguments.problem() && into->send && runOption) {
        arguments.refuse(*runOption + " is for a run, not for --send");
    }
    if (!arguments.problem() && !into->send && into->port) {
        arguments.refuse("--port is for --send");
    }
    if (arguments.problem()) {
        return hostsim::refuseArguments("brawlkeeper", *arguments.problem(), kUsage);
    }
    return std::nullopt;
}

}  // namespace brawlkeeper_app
