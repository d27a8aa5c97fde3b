// How the host reads variable texts, applies bounds and runs change handlers.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "cvar_manager_wrapper.h"
#include "cvar_values.h"
#include "host.h"
#include "plugin_context.h"

namespace {

using hostsim::readBool;
using hostsim::readColor;
using hostsim::readFloat;
using hostsim::readInt;

// Leading blanks and one sign are accepted, then digits up to the first other character; with no
// digits the result is 0. So 0x1F reads as its leading 0, and 3.9 is cut to 3, not rounded.
TEST(CVarGetters, IntReadsLeadingDecimalAndSaturates) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+5", 5},
        {"  12", 12},
        {"3.9", 3},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"0x1F", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"--3", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(readInt(c.text), c.expected) << '"' << c.text << '"';
}

// An exponent without digits is dropped, so 1e reads as 1. Overflow gives 0 here, where the int
// reading saturates instead.
TEST(CVarGetters, FloatReadsLeadingDecimalNumberAndNothingFiniteIsZero) {
    struct Case {
        const char* text;
        float expected;
    } cases[] = {
        {"2.0", 2.0f},    {"0.86", 0.86f}, {"-1.5", -1.5f}, {".5", 0.5f},   {"5.", 5.0f},
        {"1e3", 1000.0f}, {"1e", 1.0f},    {"2.5px", 2.5f}, {"  +3", 3.0f}, {"abc", 0.0f},
        {"", 0.0f},       {".", 0.0f},     {"inf", 0.0f},   {"nan", 0.0f},  {"1e999", 0.0f},
        {"-1e999", 0.0f}, {"0x10", 0.0f},
    };
    // The comparison is exact: 0.86 has to give the very float that the literal does.
    for (const auto& c : cases) EXPECT_EQ(readFloat(c.text), c.expected) << '"' << c.text << '"';
}

// The text goes through the int reading first, so 0.9 becomes 0 and is false, while 2.5 becomes 2
// and is true. The word true has no digits and is false.
TEST(CVarGetters, BoolIsIntNotZero) {
    EXPECT_TRUE(readBool("1"));
    EXPECT_TRUE(readBool("-3"));
    EXPECT_TRUE(readBool("2.5"));
    EXPECT_FALSE(readBool("0"));
    EXPECT_FALSE(readBool("0.9"));
    EXPECT_FALSE(readBool("true"));
    EXPECT_FALSE(readBool(""));
}

// Six digits imply an alpha of 255, and eight carry it last: 8C is 140. A malformed text yields
// zero for alpha as well, not an opaque black.
TEST(CVarGetters, ColorReadsHashHexAnyCaseElseAllZero) {
    struct Case {
        const char* text;
        LinearColor expected;
    } cases[] = {
        {"#00b5ff", {0, 181, 255, 255}},
        {"#0000008C", {0, 0, 0, 140}},
        {"#FF6200", {255, 98, 0, 255}},
        {"#aBcDeF01", {171, 205, 239, 1}},
        {"00b5ff", {}},
        {"#00b5f", {}},
        {"#00b5ff0", {}},
        {"#00b5fg", {}},
        {"#00b5ff8C ", {}},
        {"", {}},
        {"red", {}},
    };
    for (const auto& c : cases) {
        LinearColor got = readColor(c.text);
        EXPECT_EQ(got.R, c.expected.R) << c.text;
        EXPECT_EQ(got.G, c.expected.G) << c.text;
        EXPECT_EQ(got.B, c.expected.B) << c.text;
        EXPECT_EQ(got.A, c.expected.A) << c.text;
    }
}

// Clean is stricter than readable: leading blanks pass but a trailing one does not, so "4 " reads
// as 4 and is still not clean. Range counts for floats only at the top: 1e39 is beyond the largest
// float and fails, 1e-60 passes although it is too small for one, and the int 99999999999 passes
// although its reading saturates.
TEST(CVarGetters, CleanTextIsTheWholeTextInTheGettersForm) {
    struct Case {
        const char* text;
        bool cleanInt, cleanFloat, cleanColor;
    } cases[] = {
        {"42", true, true, false},           {"  -7", true, true, false},
        {"+0", true, true, false},           {"99999999999", true, true, false},
        {"3.9", false, true, false},         {".5", false, true, false},
        {"5.", false, true, false},          {"-1.5e-3", false, true, false},
        {"1e-60", false, true, false},       {"1e39", false, false, false},
        {"1e999", false, false, false},      {"1e", false, false, false},
        {"4 ", false, false, false},         {"", false, false, false},
        {"-", false, false, false},          {"true", false, false, false},
        {"inf", false, false, false},        {"0x10", false, false, false},
        {"#00b5ff", false, false, true},     {"#0000008C", false, false, true},
        {"#f00", false, false, false},       {"#00b5fg", false, false, false},
        {"#00b5ff8C ", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hostsim::isCleanInt(c.text), c.cleanInt) << '"' << c.text << '"';
        EXPECT_EQ(hostsim::isCleanFloat(c.text), c.cleanFloat) << '"' << c.text << '"';
        EXPECT_EQ(hostsim::isCleanColor(c.text), c.cleanColor) << '"' << c.text << '"';
    }
}

TEST(CVarGetters, FloatsFormatShortest) {
    EXPECT_EQ(hostsim::formatFloat(2.0f), "2");
    EXPECT_EQ(hostsim::formatFloat(0.86f), "0.86");
    EXPECT_EQ(hostsim::formatFloat(20.5f), "20.5");
    EXPECT_EQ(hostsim::formatFloat(-1.0f), "-1");
}

class ConsoleVariables : public ::testing::Test {
  protected:
    // The order of these members matters: the host is given the addresses of the streams, the
    // context that of the host, and the manager that of the context, so each must be constructed
    // before the next.
    std::ostringstream out, err;
    hostsim::Host host{{"root", "data", &out, &err}};
    hostsim::PluginContext context{&host, "Probe"};
    CVarManagerWrapper manager{&context};

    // Runs a console line that is expected to succeed; an empty result means no error. The ASSERT
    // leaves only this helper, so the calling test goes on after a failure.
    void set(const std::string& line) {
        ASSERT_FALSE(host.console().execute(line).has_value()) << line;
    }
};

TEST_F(ConsoleVariables, BoundsClampEverySetToTheBound) {
    manager.registerCvar("probe_fraction", "0.5", "", true, true, 0.0f, true, 1.0f, false);
    // The bool before each bound says whether it applies: this variable has a minimum of 0 and no
    // maximum, which is why 1e9 is kept below.
    manager.registerCvar("probe_count", "0", "", true, true, 0.0f, false, 0.0f, false);
    manager.registerCvar("probe_negative", "-60", "", true, true, -100.0f, true, -50.0f, false);
    manager.registerCvar("probe_half", "1", "", true, true, 0.5f, true, 2.0f, false);
    // Both number readings are held against the bounds. For probe_fraction, 3e-1 is 0.3 as a float
    // but 3 as an int, so it ends at 1. A text within bounds is stored as typed, even abc, which
    // reads as 0. 1e999 is clamped to the upper bound although readFloat() gives 0 for it.
    struct Case {
        const char* line;
        const char* stored;
    } cases[] = {
        {"probe_fraction 1.5", "1"},
        {"probe_fraction -0.25", "0"},
        {"probe_fraction 0.25", "0.25"},
        {"probe_fraction abc", "abc"},
        {"probe_count -3", "0"},
        {"probe_count 1e9", "1e9"},
        {"probe_count -1e999", "0"},
        {"probe_count -1e-60", "0"},
        {"probe_count 1e999", "1e999"},
        {"probe_fraction 1e999", "1"},
        {"probe_fraction 0.3x", "0.3x"},
        {"probe_fraction 3e-1", "1"},
        // Readings that point to different bounds: the float reading wins.
        {"probe_negative -1e5", "-100"},
        {"probe_negative -60.5", "-60.5"},
        // An int reading outside is as much a bypass as a float reading.
        {"probe_negative -7e1", "-50"},
        // A bound that is not whole stands as its own text.
        {"probe_half 0.1", "0.5"},
        {"probe_half 0.7", "0.7"},
        {"probe_half 2.5", "2"},
    };
    for (const auto& c : cases) {
        set(c.line);
        // Takes the characters before the first space as the name, so each row needs one.
        std::string name(c.line, std::string(c.line).find(' '));
        // Compares the stored text itself, since a numeric getter could not tell abc from 0.
        EXPECT_EQ(host.console().findVariable(name)->value, c.stored) << c.line;
    }
}

// Setting the same text again still calls both handlers, and by then the variable already holds
// the new text. Unquoted words are joined with single blanks, so the double space in the last set
// is lost.
TEST_F(ConsoleVariables, HandlersRunInOrderOnEverySetWithThePreviousText) {
    CVarWrapper variable = manager.registerCvar("probe_text", "start");
    std::vector<std::string> calls;
    variable.addOnValueChanged([&](std::string previous, CVarWrapper v) {
        calls.push_back("first " + previous + " -> " + v.getStringValue());
    });
    variable.addOnValueChanged(
        [&](std::string previous, CVarWrapper) { calls.push_back("second " + previous); });
    set("probe_text next");
    set("probe_text next");
    set("probe_text two  words");
    EXPECT_EQ(calls,
              (std::vector<std::string>{"first start -> next", "second start", "first next -> next",
                                        "second next", "first next -> two words", "second next"}));
}

// The second registration leaves the 9 in place of its own default, and its wrapper reads the same
// variable.
TEST_F(ConsoleVariables, RegisteringAgainKeepsTheValue) {
    manager.registerCvar("probe_keep", "1");
    set("probe_keep 9");
    CVarWrapper again = manager.registerCvar("probe_keep", "1");
    EXPECT_EQ(again.getIntValue(), 9);
}

// A name with nothing after it is a query, not a set to the empty text. The quotes make the
// trailing blank visible.
TEST_F(ConsoleVariables, AVariableAloneIsPrintedQuoted) {
    manager.registerCvar("probe_label", "Points: ");
    set("probe_label");
    EXPECT_EQ(out.str(), "probe_label = \"Points: \"\n");
}

// The quoted words arrive without their quotes, and the empty one is kept. The exact match on the
// output also shows that running the command printed nothing.
TEST_F(ConsoleVariables, CommandsGetEveryWordNameFirstAndLogIsPrefixed) {
    std::vector<std::string> seen;
    manager.registerNotifier(
        "probe_cmd", [&](std::vector<std::string> words) { seen = words; }, "", 0);
    set("probe_cmd a \"b c\" \"\"");
    EXPECT_EQ(seen, (std::vector<std::string>{"probe_cmd", "a", "b c", ""}));
    manager.log("hello");
    EXPECT_EQ(out.str(), "[Probe] hello\n");
}

// The wrapper obtained before the command sees the value set by it. An unknown name is reported on
// the error stream, searched for as a part because other text may surround it.
TEST_F(ConsoleVariables, ExecuteCommandRunsALineAsTyped) {
    CVarWrapper variable = manager.registerCvar("probe_exec", "0");
    manager.executeCommand("probe_exec \"4 2\"", true);
    EXPECT_EQ(variable.getStringValue(), "4 2");
    manager.executeCommand("no_such_thing", true);
    EXPECT_NE(err.str().find("unknown command or variable: no_such_thing"), std::string::npos);
}

}  // namespace
