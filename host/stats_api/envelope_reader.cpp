#include "envelope_reader.h"

#include <algorithm>
#include <utility>

#include "byte_blocks.h"

namespace stats_api {

namespace {

// Inside a valid envelope these bytes only appear escaped, so wherever they
// appear they start an envelope.
constexpr std::string_view kEnvelopeStart = R"({"Event":)";

// A long read goes into an unfinished envelope this much at a time, so the
// reader never holds much more than one envelope's limit.
constexpr std::size_t kAppendBytes = 64 * 1024;
// What an unfinished envelope, a read's worth of bytes and an envelope's
// start that a read cut in two take at most.
constexpr std::size_t kMostHeld = EnvelopeReader::kMaxEnvelopeBytes + kAppendBytes + 16;

constexpr std::string_view kNotAnEnvelope = "bytes that are not an envelope";
constexpr std::string_view kTruncated = "a truncated envelope";
constexpr std::string_view kTooLong = "an envelope over 1 MiB";

bool onlyWhitespace(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

enum class Start { Yes, No, NotYetKnown };

Start envelopeStartAt(std::string_view region, std::size_t offset) {
    std::string_view bytes = region.substr(offset, kEnvelopeStart.size());
    if (bytes.size() < kEnvelopeStart.size()) {
        return kEnvelopeStart.starts_with(bytes) ? Start::NotYetKnown : Start::No;
    }
    return bytes == kEnvelopeStart ? Start::Yes : Start::No;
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
    objectStart_ = 0;
    position_ = 0;
    depth_ = 0;
    inString_ = false;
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
    if (!message.starts_with(kEnvelopeStart)) {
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

void EnvelopeReader::startObject(std::size_t start) {
    inObject_ = true;
    objectStart_ = start;
    depth_ = 1;
    inString_ = false;
}

// Skips to the next envelope's start. Returns where the bytes to keep begin:
// the start of an envelope it entered, or the end of the region that may
// begin one.
std::size_t EnvelopeReader::seek(std::string_view region) {
    std::size_t start = region.find(kEnvelopeStart, position_);
    std::size_t skippedEnd = start;
    if (start == std::string_view::npos) {
        skippedEnd = region.size() - startingTail(region, position_);
    }
    if (!onlyWhitespace(region.substr(position_, skippedEnd - position_))) skip(kNotAnEnvelope);
    position_ = skippedEnd;
    if (start != std::string_view::npos) {
        startObject(start);
        position_ = start + 1;
    }
    return skippedEnd;
}

// Reads REGION on from position_, handing over every envelope it completes.
// Returns the offset from which its bytes must be kept for the next read.
std::size_t EnvelopeReader::scan(std::string_view region, const EnvelopeHandler& onEnvelope) {
    const char* bytes = region.data();
    const std::size_t size = region.size();
    while (true) {
        if (!inObject_) {
            std::size_t keep = seek(region);
            if (!inObject_) return keep;
        }
        std::size_t i = position_;
        const std::size_t limit = std::min(size, objectStart_ + kMaxEnvelopeBytes);
        bool ended = false;
        while (i < limit && !ended) {
            if (inString_) {
                i = byte_blocks::skipInString(bytes, i, limit);
                while (i < limit && bytes[i] != '"' && bytes[i] != '\\') ++i;
                if (i == limit) break;
                if (bytes[i] == '\\') {
                    if (i + 1 == size) break;
                    i += 2;
                    continue;
                }
            } else {
                while (i < limit && bytes[i] != '"' && bytes[i] != '{' && bytes[i] != '}') ++i;
                if (i == limit) break;
                if (bytes[i] == '{') {
                    ++depth_;
                    ++i;
                    continue;
                }
                if (bytes[i] == '}') {
                    ++i;
                    ended = --depth_ == 0;
                    continue;
                }
            }
            // A quote after a brace may be the start of the next envelope:
            // then this one was cut short, and reading starts again there.
            if (bytes[i - 1] == '{' && i - 1 != objectStart_) {
                Start start = envelopeStartAt(region, i - 1);
                if (start == Start::NotYetKnown) break;
                if (start == Start::Yes) {
                    skip(kTruncated);
                    startObject(i - 1);
                }
            }
            inString_ = !inString_;
            ++i;
        }
        position_ = i;
        if (ended) {
            inObject_ = false;
            onEnvelope(region.substr(objectStart_, i - objectStart_));
        } else if (i - objectStart_ >= kMaxEnvelopeBytes) {
            skip(kTooLong);
            inObject_ = false;
        } else {
            return objectStart_;
        }
    }
}

}  // namespace stats_api
