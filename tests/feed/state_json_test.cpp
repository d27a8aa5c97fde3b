// The feed's state as JSON text, from a state built by hand: the form of
// every field, and labels that are not clean UTF-8.
#include <gtest/gtest.h>

#include "feed/state_json.h"

namespace {

using brawlkeeper::BoardState;
using brawlkeeper::boardStateJson;
using brawlkeeper::colourText;

// The JSON text of one team name.
std::string nameText(const std::string& name) {
    // Takes the text between the first "name" key and the "demolitions" key after it, so it
    // depends on that order of fields. The 7 is the length of "name": with its quotes and colon;
    // the quotes around the value stay in the result.
    BoardState state;
    state.teams[0].name = name;
    std::string json = boardStateJson(state, 1);
    std::size_t start = json.find("\"name\":") + 7;
    return json.substr(start, json.find(",\"demolitions\"", start) - start);
}

// Bytes that begin a valid sequence are replaced together: e2 82 before a z gives one U+FFFD.
// Bytes that cannot go on are replaced singly: a0 may not follow ed, so ed a0 80 gives three. 7f
// stays as it is, since JSON asks for escapes only below 20.
TEST(StateJson, LabelsBecomeValidJsonWithOneReplacementPerMaximalInvalidSequence) {
    const std::string r = "\xef\xbf\xbd";  // U+FFFD
    struct Case {
        const char* what;
        std::string name;
        std::string text;
    } cases[] = {
        {"plain", "Blue Team", "\"Blue Team\""},
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"control characters", "\x01\t\n\x1f\x7f", "\"\\u0001\\t\\n\\u001f\x7f\""},
        {"valid UTF-8 kept", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8f\x86",
         "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8f\x86\""},
        {"a lone continuation byte", "a\x80z", "\"a" + r + "z\""},
        {"a cut three-byte sequence", "a\xe2\x82z", "\"a" + r + "z\""},
        {"a cut sequence at the end", "a\xf0\x9f\x8f", "\"a" + r + "\""},
        {"bytes never in UTF-8", "\xc0\xaf\xff", "\"" + r + r + r + "\""},
        {"a surrogate", "\xed\xa0\x80", "\"" + r + r + r + "\""},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\"" + r + r + r + r + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nameText(c.name), c.text);
    }
}

TEST(StateJson, ColoursAreLowerCaseHexOfTheFourChannels) {
    EXPECT_EQ(colourText({0x00, 0xb5, 0xff, 0xff}), "#00b5ffff");
    // A channel below 0x10 keeps its leading zero, 0x0c as "0c", so the text has eight digits
    // after the sign.
    EXPECT_EQ(colourText({0xAB, 0x0c, 0x00, 0x8c}), "#ab0c008c");
}

}  // namespace
