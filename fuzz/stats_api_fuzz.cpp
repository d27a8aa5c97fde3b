// Feeds arbitrary bytes to the Stats API's reading as the game's stream: once
// as one TCP connection's bytes, in reads of changing sizes, then line by line
// as WebSocket messages on a second connection, through the envelope reader,
// the field parser and the match translation into brawlkeeper's game world,
// over a host with the real plugin loaded and switched on, as the program
// runs it. Any crash, sanitizer report, leak or hang is a finding, and so is
// an envelope that is not one, a reader holding too much, or a match left
// after the connection is lost.
//
// The plugin writes its stream files and history.csv into a scratch folder
// under the system's temporary folder, emptied after every input and removed
// at exit. The live feed stays off: no port is ever opened.
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "envelope_reader.h"
#include "harness.h"
#include "match_translation.h"
#include "stats_events.h"
#include "world_actions.h"

namespace fs = std::filesystem;

namespace {

using stats_api::EnvelopeReader;

bwktest::NullStream sink;
fs::path scratch;

void removeScratch() {
    std::error_code error;
    fs::remove_all(scratch, error);
}

void require(bool condition) {
    if (!condition) std::abort();
}

struct Connection {
    explicit Connection(hostsim::Host& host) : host(host), game(host) {}

    hostsim::Host& host;
    brawlkeeper_app::WorldActions game;
    std::size_t lines = 0;
    EnvelopeReader reader{[this](const std::string&) { require(++lines == 1); }};
    stats_api::StatsEventParser parser;
    stats_api::StatsEvent event;
    stats_api::MatchTranslator translator{game};

    void envelope(std::string_view bytes) {
        require(bytes.starts_with('{') && bytes.size() <= EnvelopeReader::kMaxEnvelopeBytes);
        if (parser.parse(bytes, event)) {
            translator.handle(event);
        } else {
            require(!parser.reason().empty());
            reader.skip(parser.reason());
        }
    }

    void reconnect() {
        translator.connectionLost();
        require(host.world().currentMatch() == 0);
        reader.reset();
        lines = 0;
        translator.connected();
    }
};

// Once as one TCP connection's bytes, then as the WebSocket messages of a
// second connection.
void readAsTheGamesStream(std::string_view input, Connection& connection) {
    connection.translator.connected();

    // Read sizes from 1 byte up, changing with the input.
    std::uint32_t sizes = static_cast<std::uint32_t>(input.size()) * 2654435761u + 1;
    // An envelope cut out of a stream ends where its braces close.
    const EnvelopeReader::EnvelopeHandler onEnvelope = [&](std::string_view envelope) {
        require(envelope.ends_with('}'));
        connection.envelope(envelope);
    };
    for (std::size_t at = 0; at < input.size();) {
        sizes = sizes * 1103515245u + 12345u;
        std::size_t length = 1 + (sizes >> 16) % 97;
        connection.reader.read(input.substr(at, length), onEnvelope);
        require(connection.reader.bytesHeld() <= EnvelopeReader::kMaxEnvelopeBytes + 128 * 1024);
        at += length;
    }

    connection.reconnect();
    for (std::size_t at = 0; at <= input.size();) {
        std::size_t end = std::min(input.find('\n', at), input.size());
        if (auto envelope = connection.reader.readMessage(input.substr(at, end - at))) {
            connection.envelope(*envelope);
        }
        at = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (fs::temp_directory_path() / "bwk-stats-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    scratch = pattern;
    std::atexit(removeScratch);
    // The host closes the library after every input; libFuzzer keeps reading
    // the library's coverage counters, so it must stay mapped.
    if (dlopen(bwktest::pluginPath().c_str(), RTLD_NOW | RTLD_NODELETE) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    {
        bwktest::RootedHost rooted(scratch / "root", sink, sink, /*trace=*/false);
        require(rooted.loadPlugin());
        rooted.run("bwk_enable 1");
        // As brawlkeeper runs it: no local player, so every message counts.
        rooted.host().world().setLocalPlayerTeam(std::nullopt);
        Connection connection(rooted.host());
        readAsTheGamesStream(input, connection);
        rooted.host().unloadPlugins();
    }
    std::error_code error;
    fs::remove_all(scratch / "root", error);
    return 0;
}
