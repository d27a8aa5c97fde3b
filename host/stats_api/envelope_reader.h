// Cuts the game's Stats API stream into envelopes: JSON objects, with Event
// and Data among their fields. Over TCP the game writes them back to back
// with nothing between them, split anywhere across reads, and an envelope
// ends where its structure closes: its braces and brackets outside strings,
// its strings with their escapes, its keys, colons and commas where JSON puts
// them. Whitespace between envelopes is nothing; bytes that cannot be read
// (an envelope that stops being JSON, one over the limit, anything but an
// object) are skipped up to the next `{"Event":`, the start the game writes.
// Over a WebSocket each message is one. Each connection says once, on its
// first skip, that it skipped something.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    // One WebSocket message as one envelope: the message itself without the
    // whitespace around it, or nothing when it is skipped.
    std::optional<std::string_view> readMessage(std::string_view message);

    // A whole envelope skipped further on (its fields did not read), counted
    // as the connection's skip as the reader's own are.
    void skip(std::string_view reason);

    // The memory held for unfinished bytes: never much more than one
    // envelope's limit, whatever comes.
    std::size_t bytesHeld() const { return pending_.capacity(); }

  private:
    // What the next byte outside a string may be.
    enum class Expect : std::uint8_t { Value, ValueOrEnd, Key, KeyOrEnd, Colon, CommaOrEnd };
    enum class Outcome : std::uint8_t { Ended, Unreadable, Unfinished };

    // An object inside the envelope that starts as the game's envelopes
    // start, at offsets from the envelope's start.
    struct Inner {
        std::size_t depth;
        std::size_t start;
        std::size_t end;
    };

    void hold(std::string_view bytes);
    std::size_t scan(std::string_view region, const EnvelopeHandler& onEnvelope);
    std::size_t seek(std::string_view region);
    Outcome follow(std::string_view region, std::size_t limit);
    void startObject(std::string_view region, std::size_t start);
    void unreadable(std::string_view region, std::size_t at, std::string_view reason,
                    const EnvelopeHandler& onEnvelope);

    LineHandler report_;
    bool reported_ = false;
    // Unfinished bytes kept between reads: an envelope's start and what
    // follows it, or the end of a read that may begin one.
    std::string pending_;
    bool inObject_ = false;
    // Between envelopes after bytes that could not be read: only the game's
    // own start begins the next one.
    bool resyncing_ = false;
    // The scan, at offsets into the region being scanned: where the current
    // envelope starts and how far it has been read.
    std::size_t objectStart_ = 0;
    std::size_t position_ = 0;
    bool inString_ = false;
    bool inKey_ = false;
    bool inScalar_ = false;
    Expect expect_ = Expect::Value;
    // The open containers, innermost last: true for an array.
    std::vector<bool> arrays_;
    // The inner objects that start as an envelope does: those still open,
    // innermost last, then those closed, outermost only, in order. When the
    // envelope cannot be read, the closed ones are read as envelopes of
    // their own, as a reading from the game's start after the bytes that
    // could not be read would find them.
    std::vector<Inner> openInner_;
    std::vector<Inner> closedInner_;
};

}  // namespace stats_api
