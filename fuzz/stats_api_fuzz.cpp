// Feeds arbitrary bytes to the Stats API's reading as the game's stream: once
// as one TCP connection's bytes, in reads of changing sizes, then line by line
// as WebSocket messages on a second connection, through the envelope reader,
// the field parser and the match translation into a game world that only
// counts its calls. Any crash, sanitizer report, leak or hang is a finding,
// and so is an envelope that is not one or a reader holding too much.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "envelope_reader.h"
#include "match_translation.h"
#include "stats_events.h"

namespace {

using stats_api::EnvelopeReader;

class CountingGame : public stats_api::GameActions {
  public:
    void setOnlineMatch(bool exists) override { match = exists; }
    void runMatchStart() override { ++calls; }
    void setSecondsRemaining(std::int32_t value) override { seconds = value; }
    void runClockUpdate() override { ++calls; }
    void runStatTicker(const std::string& eventName, std::optional<std::uint8_t> receiverTeam,
                       std::optional<std::uint8_t> otherTeam) override {
        calls += eventName.size() + receiverTeam.value_or(0) + otherTeam.value_or(0);
    }

    bool match = false;
    std::int32_t seconds = 0;
    std::size_t calls = 0;
};

void require(bool condition) {
    if (!condition) std::abort();
}

struct Connection {
    CountingGame game;
    std::size_t lines = 0;
    EnvelopeReader reader{[this](const std::string&) { require(++lines == 1); }};
    stats_api::StatsEventParser parser;
    stats_api::StatsEvent event;
    stats_api::MatchTranslator translator{game};

    void envelope(std::string_view bytes) {
        require(bytes.starts_with(R"({"Event":)") &&
                bytes.size() <= EnvelopeReader::kMaxEnvelopeBytes);
        if (parser.parse(bytes, event)) {
            translator.handle(event);
        } else {
            require(!parser.reason().empty());
            reader.skip(parser.reason());
        }
    }

    void reconnect() {
        translator.connectionLost();
        require(!game.match);
        reader.reset();
        lines = 0;
        translator.connected();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Connection connection;
    connection.translator.connected();

    // Read sizes from 1 byte up, changing with the input.
    std::uint32_t sizes = static_cast<std::uint32_t>(size) * 2654435761u + 1;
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
    return 0;
}
