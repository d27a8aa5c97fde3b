// One Stats API connection's reading, end to end and with no socket: bytes or
// WebSocket messages in, the game world's calls out, and the console line
// about a skipped message. The transports hand it what they receive.
#pragma once

#include <string_view>

#include "envelope_reader.h"
#include "match_translation.h"
#include "stats_events.h"

namespace stats_api {

class StatsPipeline {
  public:
    // REPORT gets the console lines: one per connection, at its first skip.
    StatsPipeline(GameActions& game, EnvelopeReader::LineHandler report);

    void connected();
    void connectionLost();
    // The next bytes of a TCP stream.
    void readBytes(std::string_view bytes);
    // One WebSocket text message.
    void readMessage(std::string_view message);
    // A WebSocket message the transport skipped (one too long to take),
    // counted as the connection's skip as the reader's own are.
    void skipMessage(std::string_view reason) { reader_.skip(reason); }

  private:
    void readEnvelope(std::string_view envelope);

    EnvelopeReader reader_;
    StatsEventParser parser_;
    StatsEvent event_;
    MatchTranslator translator_;
    EnvelopeReader::EnvelopeHandler onEnvelope_;
};

}  // namespace stats_api
