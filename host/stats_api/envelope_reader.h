// Cuts the game's Stats API stream into envelopes, {"Event":...,"Data":...}.
// Over TCP the game writes them back to back with nothing between them, split
// anywhere across reads; over a WebSocket each message is one. Whatever is not
// a whole envelope is skipped up to the next envelope's start, and each
// connection says once, on its first skip, that it skipped something.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace stats_api {

class EnvelopeReader {
  public:
    // The most one envelope may take; a longer one is skipped, so that a
    // reader never holds much more than this.
    static constexpr std::size_t kMaxEnvelopeBytes = std::size_t{1} << 20;

    using EnvelopeHandler = std::function<void(std::string_view envelope)>;
    using LineHandler = std::function<void(const std::string& line)>;

    // REPORT gets the connection's one console line about skipped bytes.
    explicit EnvelopeReader(LineHandler report);

    // A new connection: forgets the unfinished envelope of the last one and
    // reports the new one's first skip again.
    void reset();

    // The next bytes of a TCP stream. ON_ENVELOPE gets each envelope they
    // complete, in order, as a view valid during that call.
    void read(std::string_view bytes, const EnvelopeHandler& onEnvelope);

    // One WebSocket message as one envelope: the message itself, or nothing
    // when it is skipped.
    std::optional<std::string_view> readMessage(std::string_view message);

    // A whole envelope skipped further on (its fields did not read), counted
    // as the connection's skip as the reader's own are.
    void skip(std::string_view reason);

    // The memory held for unfinished bytes: never much more than one
    // envelope's limit, whatever comes.
    std::size_t bytesHeld() const { return pending_.capacity(); }

  private:
    void hold(std::string_view bytes);
    std::size_t scan(std::string_view region, const EnvelopeHandler& onEnvelope);
    std::size_t seek(std::string_view region);
    void startObject(std::size_t start);

    LineHandler report_;
    bool reported_ = false;
    // Unfinished bytes kept between reads: an envelope's start and what
    // follows it, or the end of a read that may begin one.
    std::string pending_;
    bool inObject_ = false;
    // The scan, at offsets into the region being scanned: where the current
    // envelope starts and how far it has been read.
    std::size_t objectStart_ = 0;
    std::size_t position_ = 0;
    int depth_ = 0;
    bool inString_ = false;
};

}  // namespace stats_api
