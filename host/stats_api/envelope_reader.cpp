#include "envelope_reader.h"

#include <algorithm>
#include <utility>

#include "byte_blocks.h"
#include "wire_form.h"

namespace stats_api {

namespace {

// How the game starts every envelope. Inside a string these bytes cannot
// appear (their quote would end it), so after bytes that could not be read
// the next envelope is looked for here.
constexpr std::string_view kEnvelopeStart = R"({"Event":)";
// Longer than any name of an event, so that a name is looked for in few bytes.
constexpr std::size_t kMostWireName = 64;

// A long read goes into an unfinished envelope this much at a time, so the
// reader never holds much more than one envelope's limit.
constexpr std::size_t kAppendBytes = 64 * 1024;
// What an unfinished envelope, a read's worth of bytes and an envelope's
// start that a read cut in two take at most.
constexpr std::size_t kMostHeld = EnvelopeReader::kMaxEnvelopeBytes + kAppendBytes + 16;

constexpr std::string_view kNotAnEnvelope = "bytes that are not an envelope";
constexpr std::string_view kTruncated = "a truncated envelope";
constexpr std::string_view kNotJson = "not JSON (syntax error)";
constexpr std::string_view kTooLong = "an envelope over 1 MiB";

bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool onlyWhitespace(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), isWhitespace);
}

// The bytes that end a number, true, false or null: the reader does not
// check what such a value holds (the parser does), only where it ends.
bool endsScalar(char c) {
    switch (c) {
        case ' ':
        case '\t':
        case '\r':
        case '\n':
        case ',':
        case ':':
        case '"':
        case '{':
        case '}':
        case '[':
        case ']':
            return true;
        default:
            return false;
    }
}

// How many of the region's last bytes may be the beginning of an envelope
// that the next read completes.
std::size_t startingTail(std::string_view region, std::size_t from) {
    std::size_t longest = std::min(region.size() - from, kEnvelopeStart.size() - 1);
    for (std::size_t length = longest; length > 0; --length) {
        if (kEnvelopeStart.starts_with(region.substr(region.size() - length))) return length;
    }
    return 0;
}

}  // namespace

EnvelopeReader::EnvelopeReader(LineHandler report) : report_(std::move(report)) {}

void EnvelopeReader::reset() {
    reported_ = false;
    pending_.clear();
    inObject_ = false;
    resyncing_ = false;
    objectStart_ = 0;
    position_ = 0;
}

void EnvelopeReader::skip(std::string_view reason) {
    if (reported_) return;
    reported_ = true;
    report_("stats api: skipped a malformed message: " + std::string(reason));
}

std::optional<std::string_view> EnvelopeReader::readMessage(std::string_view message) {
    if (message.size() > kMaxEnvelopeBytes) {
        skip(kTooLong);
        return std::nullopt;
    }
    while (!message.empty() && isWhitespace(message.front())) message.remove_prefix(1);
    while (!message.empty() && isWhitespace(message.back())) message.remove_suffix(1);
    if (!message.starts_with('{')) {
        skip(kNotAnEnvelope);
        return std::nullopt;
    }
    return message;
}

void EnvelopeReader::read(std::string_view bytes, const EnvelopeHandler& onEnvelope) {
    while (!bytes.empty()) {
        std::size_t keptFrom;
        if (pending_.empty()) {
            // Nothing unfinished: the envelopes are read where they lie, and
            // only the unfinished end of the read is kept.
            keptFrom = scan(bytes, onEnvelope);
            hold(bytes.substr(keptFrom));
            bytes = {};
        } else {
            std::size_t take = std::min(bytes.size(), kAppendBytes);
            hold(bytes.substr(0, take));
            bytes.remove_prefix(take);
            keptFrom = scan(pending_, onEnvelope);
            pending_.erase(0, keptFrom);
        }
        objectStart_ = inObject_ ? objectStart_ - keptFrom : 0;
        position_ -= keptFrom;
    }
}

// Appends BYTES to the unfinished ones, doubling the buffer as a string would
// but never past what the reader may hold. (A string's own reserve may double
// past any size asked for; a fresh one takes exactly what it is asked.)
void EnvelopeReader::hold(std::string_view bytes) {
    std::size_t needed = pending_.size() + bytes.size();
    if (needed > pending_.capacity()) {
        std::string larger;
        larger.reserve(std::min(std::max(needed, 2 * pending_.capacity()), kMostHeld));
        larger.append(pending_);
        pending_.swap(larger);
    }
    pending_.append(bytes);
}

void EnvelopeReader::startObject(std::string_view region, std::size_t start) {
    inObject_ = true;
    objectStart_ = start;
    position_ = start + 1;
    inString_ = false;
    inScalar_ = false;
    expect_ = Expect::KeyOrEnd;
    arrays_.clear();
    arrays_.push_back(false);
    openInner_.clear();
    closedInner_.clear();

    // In the game's form the reading starts inside Data's text.
    const std::optional<std::size_t> nameEnd =
        wireNameEnd(region.substr(start, kMostWireName + kWireDataKey.size()));
    if (!nameEnd) return;
    position_ = start + *nameEnd + kWireDataKey.size();
    inString_ = true;
    inKey_ = false;
}

// Between envelopes: whitespace, then the next one's opening brace; after
// bytes that could not be read, anything up to the game's envelope start.
// Returns where the bytes to keep begin: the start of an envelope it
// entered, or the end of the region that may begin one.
std::size_t EnvelopeReader::seek(std::string_view region) {
    if (!resyncing_) {
        std::size_t next = position_;
        while (next < region.size() && isWhitespace(region[next])) ++next;
        position_ = next;
        if (next == region.size()) return next;
        if (region[next] == '{') {
            startObject(region, next);
            return next;
        }
        skip(kNotAnEnvelope);
        resyncing_ = true;
    }
    std::size_t start = region.find(kEnvelopeStart, position_);
    std::size_t skippedEnd = start;
    if (start == std::string_view::npos) {
        skippedEnd = region.size() - startingTail(region, position_);
    }
    if (!onlyWhitespace(region.substr(position_, skippedEnd - position_))) skip(kNotAnEnvelope);
    position_ = skippedEnd;
    if (start != std::string_view::npos) {
        resyncing_ = false;
        startObject(region, start);
    }
    return skippedEnd;
}

// Follows the envelope's structure from position_ up to LIMIT, where it ends,
// or where its bytes stop being JSON; position_ is left after its last byte,
// at the byte that cannot be read, or where the region or the limit ends.
EnvelopeReader::Outcome EnvelopeReader::follow(std::string_view region, std::size_t limit) {
    const char* bytes = region.data();
    const std::size_t size = region.size();
    std::size_t i = position_;
    auto cannotRead = [&] {
        position_ = i;
        return Outcome::Unreadable;
    };
    while (i < limit) {
        if (inString_) {
            i = byte_blocks::skipInString(bytes, i, limit);
            while (i < limit && bytes[i] != '"' && bytes[i] != '\\') ++i;
            if (i == limit) break;
            if (bytes[i] == '\\') {
                if (i + 1 == size) break;
                i += 2;
                continue;
            }
            inString_ = false;
            expect_ = inKey_ ? Expect::Colon : Expect::CommaOrEnd;
            ++i;
            continue;
        }
        const char c = bytes[i];
        if (inScalar_) {
            if (!endsScalar(c)) {
                ++i;
                continue;
            }
            inScalar_ = false;
            expect_ = Expect::CommaOrEnd;
        }
        const bool valueMayStart = expect_ == Expect::Value || expect_ == Expect::ValueOrEnd;
        switch (c) {
            case ' ':
            case '\t':
            case '\r':
            case '\n':
                break;
            case '"':
                if (expect_ == Expect::Key || expect_ == Expect::KeyOrEnd) {
                    inKey_ = true;
                } else if (valueMayStart) {
                    inKey_ = false;
                } else {
                    return cannotRead();
                }
                inString_ = true;
                break;
            case '{':
            case '[':
                if (!valueMayStart) return cannotRead();
                arrays_.push_back(c == '[');
                expect_ = c == '[' ? Expect::ValueOrEnd : Expect::KeyOrEnd;
                break;
            case '}':
            case ']': {
                const bool array = c == ']';
                const Expect empty = array ? Expect::ValueOrEnd : Expect::KeyOrEnd;
                if (arrays_.back() != array ||
                    (expect_ != Expect::CommaOrEnd && expect_ != empty)) {
                    return cannotRead();
                }
                if (!openInner_.empty() && openInner_.back().depth == arrays_.size()) {
                    Inner inner = openInner_.back();
                    openInner_.pop_back();
                    inner.end = i + 1 - objectStart_;
                    while (!closedInner_.empty() && closedInner_.back().start > inner.start) {
                        closedInner_.pop_back();
                    }
                    closedInner_.push_back(inner);
                }
                arrays_.pop_back();
                if (arrays_.empty()) {
                    position_ = i + 1;
                    return Outcome::Ended;
                }
                expect_ = Expect::CommaOrEnd;
                break;
            }
            case ':':
                if (expect_ != Expect::Colon) return cannotRead();
                expect_ = Expect::Value;
                // The first key of an inner object, as an envelope starts.
                if (i >= objectStart_ + kEnvelopeStart.size() && bytes[i - 1] == '"' &&
                    region.substr(i + 1 - kEnvelopeStart.size(), kEnvelopeStart.size()) ==
                        kEnvelopeStart) {
                    openInner_.push_back(
                        {arrays_.size(), i + 1 - kEnvelopeStart.size() - objectStart_, 0});
                }
                break;
            case ',':
                if (expect_ != Expect::CommaOrEnd) return cannotRead();
                expect_ = arrays_.back() ? Expect::Value : Expect::Key;
                break;
            default:
                if (!valueMayStart) return cannotRead();
                inScalar_ = true;
                break;
        }
        ++i;
    }
    position_ = i;
    return Outcome::Unfinished;
}

// The envelope from objectStart_ cannot be read up to AT: it is skipped, and
// reading goes on as it would from the game's next envelope start after its
// first byte. The inner objects it closed that start as envelopes do are
// such starts, whole: they are handed on, and after the last of them, with
// nothing but whitespace before AT, the next envelope may start at AT.
void EnvelopeReader::unreadable(std::string_view region, std::size_t at, std::string_view reason,
                                const EnvelopeHandler& onEnvelope) {
    skip(reason);
    inObject_ = false;
    std::size_t resume = objectStart_ + 1;
    for (const Inner& inner : closedInner_) {
        onEnvelope(region.substr(objectStart_ + inner.start, inner.end - inner.start));
        resume = objectStart_ + inner.end;
    }
    if (!closedInner_.empty() && onlyWhitespace(region.substr(resume, at - resume))) {
        resyncing_ = false;
        position_ = at;
        return;
    }
    // A start that the unreadable byte belongs to begins at most a start's
    // length before it; one further back is an object of this envelope that
    // was still open, which cannot be read there either.
    resyncing_ = true;
    position_ = std::max(resume, at >= kEnvelopeStart.size() ? at - kEnvelopeStart.size() : 0);
}

// Reads REGION on from position_, handing over every envelope it completes.
// Returns the offset from which its bytes must be kept for the next read.
std::size_t EnvelopeReader::scan(std::string_view region, const EnvelopeHandler& onEnvelope) {
    while (true) {
        if (!inObject_) {
            std::size_t keep = seek(region);
            if (!inObject_) return keep;
        }
        const std::size_t limit = std::min(region.size(), objectStart_ + kMaxEnvelopeBytes);
        switch (follow(region, limit)) {
            case Outcome::Ended:
                inObject_ = false;
                onEnvelope(region.substr(objectStart_, position_ - objectStart_));
                break;
            case Outcome::Unreadable: {
                // Another envelope's start where this one could not go on
                // (the brace, or the quote after it that closed a string):
                // this one was cut short.
                const std::size_t at = position_;
                const bool cutShort =
                    !closedInner_.empty() || region[at] == '{' ||
                    (at >= objectStart_ + 2 && region[at - 2] == '{' && region[at - 1] == '"');
                unreadable(region, at, cutShort ? kTruncated : kNotJson, onEnvelope);
                break;
            }
            case Outcome::Unfinished:
                if (position_ - objectStart_ < kMaxEnvelopeBytes) return objectStart_;
                unreadable(region, position_, kTooLong, onEnvelope);
                break;
        }
    }
}

}  // namespace stats_api
