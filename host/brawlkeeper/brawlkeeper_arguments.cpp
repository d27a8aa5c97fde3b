// [x] the common options, --stats-api, --no-console, --help, --version
// [x] --no-browser, --game-config, --switch-on-stats-api
#include "brawlkeeper_arguments.h"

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
    "  --no-browser         open no browser on the control page at the first run\n"
    "  --game-config DIR    the game's config folder (My Games/*/TAGame/Config);\n"
    "                       the one found under Documents or in Proton's prefixes\n"
    "  --switch-on-stats-api  switch the game's Stats API on in its TAStatsAPI.ini\n"
    "                       (PacketSendRate=30, Port=49123), then end\n";

}  // namespace

std::optional<int> readBrawlkeeperArguments(std::vector<std::string> args,
                                            BrawlkeeperArguments* into) {
    std::string problem;
    into->statsApi =
        *stats_api_link::parseStatsApiAddress(stats_api_link::kDefaultAddress, problem);
    hostsim::Arguments arguments(std::move(args));
    while (auto argument = arguments.next()) {
        if (hostsim::readCommonOption(arguments, *argument, into->common)) continue;
        if (*argument == "--stats-api") {
            auto text = arguments.value();
            if (!text) continue;
            if (auto address = stats_api_link::parseStatsApiAddress(*text, problem)) {
                into->statsApi = *address;
                into->statsApiGiven = true;
            } else {
                arguments.refuse(problem);
            }
        } else if (*argument == "--no-console") {
            into->console = false;
        } else if (*argument == "--no-browser") {
            into->browser = false;
        } else if (*argument == "--game-config") {
            if (auto folder = arguments.pathValue()) into->gameConfig = *folder;
        } else if (*argument == "--switch-on-stats-api") {
            into->switchOnStatsApi = true;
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
    if (arguments.problem()) {
        return hostsim::refuseArguments("brawlkeeper", *arguments.problem(), kUsage);
    }
    return std::nullopt;
}

}  // namespace brawlkeeper_app
