// Envelopes cut out of the game's TCP stream and WebSocket messages, and
// what is skipped on the way.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "envelope_reader.h"
#include "stats_api_samples.h"

namespace {

namespace samples = bwktest::stats_api_samples;
using stats_api::EnvelopeReader;
using Envelopes = std::vector<std::string>;

constexpr std::size_t kMax = EnvelopeReader::kMaxEnvelopeBytes;
const std::string kSkipped = "stats api: skipped a malformed message: ";

// A reader with its output kept: the envelopes, and the console lines.
struct Reading {
    std::vector<std::string> lines;
    Envelopes envelopes;
    EnvelopeReader reader{[this](const std::string& line) { lines.push_back(line); }};

    void read(std::string_view bytes) {
        reader.read(bytes, [this](std::string_view envelope) { envelopes.emplace_back(envelope); });
    }
};

Envelopes readInPieces(const std::vector<std::string>& pieces) {
    Reading reading;
    for (const auto& piece : pieces) reading.read(piece);
    return reading.envelopes;
}

// Data as an object, with braces, quotes and backslashes inside its strings.
const std::string kTrickyObject =
    R"({"Event":"StatfeedEvent","Data":{"EventName":"}{\"Demo\\","MainTarget":)"
    R"({"Name":"a\\\"}}{","TeamNum":1},"Type":"\\"}})";

// A goal as JSON may also write it: keys in the other order, spaces, lines,
// and Data holding objects and arrays whose first key is Event.
const std::string kOtherOrder =
    R"({"Data":{"EventName":"Goal","MainTarget":{"TeamNum":1}},"Event":"StatfeedEvent"})";
const std::string kSpaced = R"({ "Event" : "StatfeedEvent", "Data": "{\"EventName\":\"Goal\"}" })";
const std::string kPretty =
    "{\n  \"Event\": \"StatfeedEvent\",\n  \"Data\": {\n    \"EventName\": \"Goal\",\n"
    "    \"MainTarget\": { \"TeamNum\": 1 },\n    \"Extra\": [ -1.5e3, true, null, \"}]\\\"\", {} ]"
    "\n  }\n}";
const std::string kInnerEvent =
    R"({"Event":"StatfeedEvent","Data":{"EventName":"Goal","MainTarget":{"TeamNum":1},)"
    R"("Extra":{"Event":1},"More":[{"Event":{"Event":"Goal","Data":"{}"}},[]]}})";
const std::string kOtherForms[] = {kOtherOrder, kSpaced, kPretty, kInnerEvent};

TEST(EnvelopeReader, TwoEnvelopesSplitAtEveryByteComeOutWhole) {
    const std::vector<std::pair<std::string, std::string>> streams = {
        {samples::statfeedEvent(samples::matchGuid(1), "Demolish", 1, 0),
         samples::updateState4v4(samples::matchGuid(1), 287)},
        {kTrickyObject, samples::clockUpdatedSeconds("", 12)},
    };
    for (const auto& [first, second] : streams) {
        const std::string stream = first + second;
        for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
            EXPECT_EQ(readInPieces({stream.substr(0, cut), stream.substr(cut)}),
                      (Envelopes{first, second}))
                << "cut at " << cut;
        }
    }
}

TEST(EnvelopeReader, ByteByByteAndAllAtOnceReadTheSame) {
    std::string stream;
    Envelopes expected;
    for (const std::string& envelope :
         {samples::guidOnly("MatchCreated", samples::matchGuid(2)), kTrickyObject,
          samples::updateState4v4(samples::matchGuid(2), 300, false, true)}) {
        stream += envelope;
        expected.push_back(envelope);
    }
    std::vector<std::string> bytes;
    for (char c : stream) bytes.emplace_back(1, c);
    EXPECT_EQ(readInPieces(bytes), expected);
    EXPECT_EQ(readInPieces({stream}), expected);
}

// Data texts thick with backslash runs and escaped quotes, so that a string's
// end, and the backslashes that hide one, fall anywhere in the blocks that a
// long read is looked at in. An odd run before the closing quote hides it, and
// that envelope runs into the next one's start: it is the truncated one.
TEST(EnvelopeReader, BackslashRunsReadAsWholeAsByteByByte) {
    std::mt19937 random(23);
    // The escaped forms of a backslash, a quote, a backslash then a quote,
    // and plain bytes, braces among them.
    const std::string pieces[] = {"\\\\", "\\\"", "\\\\\\\"", "a", "{", "}", "\xc3\xa9"};
    std::string stream;
    Envelopes expected;
    for (int i = 0; i < 300; ++i) {
        std::string text;
        const int count = std::uniform_int_distribution<int>(0, 60)(random);
        for (int piece = 0; piece < count; ++piece) {
            text += pieces[std::uniform_int_distribution<std::size_t>(
                0, std::size(pieces) - 1)(random)];
        }
        const bool hidesItsEnd = i % 10 == 9;
        if (hidesItsEnd) text += "\\";
        const std::string envelope = "{\"Event\":\"X\",\"Data\":\"" + text + "\"}";
        stream += envelope;
        if (!hidesItsEnd) expected.push_back(envelope);
    }
    std::vector<std::string> bytes;
    for (char c : stream) bytes.emplace_back(1, c);
    EXPECT_EQ(readInPieces(bytes), expected);
    EXPECT_EQ(readInPieces({stream}), expected);
    std::vector<std::string> reads;
    for (std::size_t at = 0; at < stream.size();) {
        std::size_t length = std::uniform_int_distribution<std::size_t>(1, 200)(random);
        reads.push_back(stream.substr(at, length));
        at += length;
    }
    EXPECT_EQ(readInPieces(reads), expected);
}

// Whatever form an envelope has, it ends where its structure closes, cut
// anywhere, before or after one in the game's own form.
TEST(EnvelopeReader, EnvelopesOfEveryValidFormComeOutWholeAtEveryCut) {
    const std::string wire = samples::statfeedEvent(samples::matchGuid(1), "Goal", 1);
    for (const std::string& form : kOtherForms) {
        for (const auto& [first, second] :
             {std::pair{form, wire}, std::pair{wire, form}, std::pair{form, form}}) {
            const std::string stream = first + "\n" + second;
            for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
                Reading reading;
                reading.read(stream.substr(0, cut));
                reading.read(stream.substr(cut));
                ASSERT_EQ(reading.envelopes, (Envelopes{first, second}))
                    << form << " cut at " << cut;
                ASSERT_TRUE(reading.lines.empty()) << form;
            }
        }
    }
}

// An envelope cut short inside an inner object that starts as an envelope
// does: that object, if it closed, is read as one (the parser judges it),
// and the whole ones after it come out.
TEST(EnvelopeReader, AnEnvelopeCutShortAroundInnerStartsLosesOnlyItself) {
    const std::string next = samples::clockUpdatedSeconds(samples::matchGuid(4), 42);
    const std::string firstInner = R"({"Event":1})";
    const std::string innermost = R"({"Event":"Goal","Data":"{}"})";
    const std::string lastInner = R"({"Event":)" + innermost + "}";
    auto endOf = [](const std::string& inner) { return kInnerEvent.find(inner) + inner.size(); };
    for (std::size_t length = 1; length < kInnerEvent.size(); ++length) {
        // Only the outermost of those that closed: the one inside is its own.
        Envelopes expected;
        if (length >= endOf(firstInner)) expected.push_back(firstInner);
        if (length >= endOf(lastInner)) {
            expected.push_back(lastInner);
        } else if (length >= endOf(innermost)) {
            expected.push_back(innermost);
        }
        expected.insert(expected.end(), {next, next});
        Reading reading;
        reading.read(kInnerEvent.substr(0, length) + next + next);
        ASSERT_EQ(reading.envelopes, expected) << "cut to " << length;
        ASSERT_EQ(reading.lines, std::vector<std::string>{kSkipped + "a truncated envelope"})
            << "cut to " << length;
    }
}

TEST(EnvelopeReader, SkipsUpToTheNextEnvelopeAndSaysWhyOnce) {
    const std::string a = samples::statfeedEvent("", "Goal", 1);
    const std::string b = samples::clockUpdatedSeconds(samples::matchGuid(3), 61);
    const std::string big = samples::envelope("UpdateState", std::string(2 * kMax, 'x'));
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        Envelopes envelopes;
        const char* reason;  // none: nothing reported
    } cases[] = {
        {"garbage first", {"hello}}{\"", a}, {a}, "bytes that are not an envelope"},
        {"garbage between", {a + "]]\"{x" + b}, {a, b}, "bytes that are not an envelope"},
        {"the start of one, cut", {a + "{\"Ev" + b}, {a, b}, "a truncated envelope"},
        {"cut short where a value may start",
         {"{\"Event\":\"X\",\"Data\":{\"a\":[" + a + b},
         {a, b},
         "a truncated envelope"},
        {"whole, with a byte JSON has no place for",
         {R"({"Event":"X","Data":"{}" x})" + b},
         {b},
         "not JSON (syntax error)"},
        {"a closing bracket for a brace",
         {R"({"Event":"X","Data":{"a":1]})" + b},
         {b},
         "not JSON (syntax error)"},
        {"an object that is no envelope is the parser's to judge",
         {a + " {} " + b},
         {a, "{}", b},
         nullptr},
        {"whitespace between", {a + "\r\n " + b}, {a, b}, nullptr},
        {"truncated inside Data", {a.substr(0, a.size() / 2) + b}, {b}, "a truncated envelope"},
        {"truncated in nested braces",
         {kTrickyObject.substr(0, kTrickyObject.find("\"Type\"")), b},
         {b},
         "a truncated envelope"},
        {"truncated after a backslash",
         {kTrickyObject.substr(0, kTrickyObject.find("\\\\")) + "\\", b},
         {b},
         "a truncated envelope"},
        {"over 1 MiB at once", {big + b}, {b}, "an envelope over 1 MiB"},
        {"over 1 MiB in pieces",
         {big.substr(0, 100), big.substr(100, kMax), big.substr(100 + kMax), b},
         {b},
         "an envelope over 1 MiB"},
        {"two skips, one line",
         {"junk" + a.substr(0, 20) + b},
         {b},
         "bytes that are not an envelope"},
    };
    for (const auto& c : cases) {
        Reading reading;
        for (const auto& piece : c.pieces) reading.read(piece);
        EXPECT_EQ(reading.envelopes, c.envelopes) << c.what;
        if (c.reason) {
            EXPECT_EQ(reading.lines, std::vector<std::string>{kSkipped + c.reason}) << c.what;
        } else {
            EXPECT_TRUE(reading.lines.empty()) << c.what;
        }
    }
}

// However an envelope is cut short, the whole ones after it come out. (Where
// the cut leaves a place for a value, the next envelope may yet be that value:
// the byte after it decides.)
TEST(EnvelopeReader, ATruncatedEnvelopeLosesOnlyItself) {
    const std::string next = samples::statfeedEvent(samples::matchGuid(4), "Demolish", 0, 1);
    for (const std::string& cutShort :
         {kTrickyObject, samples::updateState4v4(samples::matchGuid(4), 200)}) {
        for (std::size_t length = 1; length < cutShort.size(); ++length) {
            std::string stream = cutShort.substr(0, length) + next + next;
            ASSERT_EQ(readInPieces({stream}), (Envelopes{next, next})) << "cut to " << length;
        }
    }
    // Also when a read ends inside the next envelope's start.
    for (std::size_t length = 1; length < kTrickyObject.size(); ++length) {
        std::string stream = kTrickyObject.substr(0, length) + next + next;
        for (std::size_t cut = length; cut < length + 12; ++cut) {
            ASSERT_EQ(readInPieces({stream.substr(0, cut), stream.substr(cut)}),
                      (Envelopes{next, next}))
                << "cut to " << length << ", read to " << cut;
        }
    }
}

TEST(EnvelopeReader, AnEnvelopeOfExactlyTheLimitIsRead) {
    const std::string frame = samples::envelope("X", "");
    const std::string atLimit = samples::envelope("X", std::string(kMax - frame.size(), 'y'));
    const std::string overLimit = samples::envelope("X", std::string(kMax - frame.size() + 1, 'y'));
    ASSERT_EQ(atLimit.size(), kMax);
    const std::string after = samples::guidOnly("RoundStarted", "");
    EXPECT_EQ(readInPieces({atLimit + after}), (Envelopes{atLimit, after}));
    EXPECT_EQ(readInPieces({overLimit.substr(0, 5000), overLimit.substr(5000) + after}),
              (Envelopes{after}));
}

TEST(EnvelopeReader, HoldsLittleMoreThanOneEnvelopeWhateverComes) {
    const std::string huge = samples::envelope("UpdateState", std::string(8 * kMax, '{'));
    const std::string unclosed = "{\"Event\":\"X\",\"Data\":" + std::string(3 * kMax, '{');
    for (const std::string& stream : {huge, unclosed}) {
        for (std::size_t piece : {std::size_t{4096}, std::size_t{700000}, stream.size()}) {
            Reading reading;
            for (std::size_t at = 0; at < stream.size(); at += piece) {
                reading.read(std::string_view(stream).substr(at, piece));
                ASSERT_LE(reading.reader.bytesHeld(), kMax + 128 * 1024) << piece;
            }
            reading.read(samples::guidOnly("MatchDestroyed", ""));
            EXPECT_EQ(reading.envelopes.size(), 1u) << piece;
        }
    }
}

TEST(EnvelopeReader, EachConnectionReportsItsFirstSkipAndStartsClean) {
    const std::string a = samples::guidOnly("MatchCreated", samples::matchGuid(5));
    Reading reading;
    reading.read("garbage" + a + "more garbage");
    reading.reader.skip("a later skip");
    ASSERT_EQ(reading.lines.size(), 1u);
    // The new connection drops what the last one left unfinished.
    reading.read(a.substr(0, 30));
    reading.reader.reset();
    reading.read(a.substr(30) + a);
    reading.reader.skip("the parser's reason");
    EXPECT_EQ(reading.envelopes, (Envelopes{a, a}));
    EXPECT_EQ(reading.lines,
              (std::vector<std::string>{kSkipped + "bytes that are not an envelope",
                                        kSkipped + "bytes that are not an envelope"}));
    reading.reader.reset();
    reading.reader.skip("the parser's reason");
    EXPECT_EQ(reading.lines.back(), kSkipped + "the parser's reason");
}

TEST(EnvelopeReader, AWebSocketMessageIsOneEnvelope) {
    const std::string a = samples::statfeedEvent("", "Goal", 1);
    const std::string big = samples::envelope("UpdateState", std::string(kMax, 'x'));
    struct Case {
        std::string message;
        bool read;
        const char* reason;
    } cases[] = {
        {a, true, nullptr},
        {kTrickyObject, true, nullptr},
        {big, false, "an envelope over 1 MiB"},
        {"hello", false, "bytes that are not an envelope"},
        {"", false, "bytes that are not an envelope"},
        {R"({"Data":{},"Event":"X"})", true, nullptr},
        {kPretty, true, nullptr},
        {"[{\"Event\":\"X\",\"Data\":{}}]", false, "bytes that are not an envelope"},
    };
    for (const auto& c : cases) {
        Reading reading;
        auto envelope = reading.reader.readMessage(c.message);
        EXPECT_EQ(envelope.has_value(), c.read) << c.message.substr(0, 40);
        if (envelope) {
            EXPECT_EQ(*envelope, c.message);
            EXPECT_EQ(reading.reader.readMessage(" \r\n" + c.message + "\n\t"), c.message)
                << "the whitespace around it is no part of it";
            EXPECT_TRUE(reading.lines.empty());
        } else {
            EXPECT_EQ(reading.lines, std::vector<std::string>{kSkipped + c.reason});
        }
    }
}

}  // namespace
