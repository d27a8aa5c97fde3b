// The Stats API's ini as text: what switching it on makes of each kind of
// file a user may have, byte for byte, and what a run reads from it.
#include <gtest/gtest.h>

#include <string>

#include "stats_api_ini.h"

namespace {

using brawlkeeper_app::readStatsApiIni;
using brawlkeeper_app::switchOnStatsApi;

// Puts ini texts through switchOnStatsApi and readStatsApiIni and compares whole strings, so that
// line ends, blanks, comments and byte-order marks count as much as the values. Each switched text
// is read back and then switched again, which must change nothing. Texts in encodings that are not
// taken must give no result, and switching them must name the reason. No file is touched: bytes go
// in and come out as strings.
const std::string kSection = "[TAGame.MatchStatsExporter_TA]";
const std::string kUtf8Mark = "\xEF\xBB\xBF";

// UTF-16 LE bytes of an ASCII text, as Windows editors write them.
std::string utf16(const std::string& text) {
    // FF FE is the little-endian mark, and each character follows as its own byte and a zero:
    // "[A]" makes 2 + 6 = 8 bytes. This holds for ASCII only, since a longer UTF-8 sequence would
    // be split into wrong characters.
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

struct Case {
    const char* name;
    std::string before;
    std::string after;  // the same as before: on already
};

TEST(StatsApiIni, SwitchingOnChangesOnlyWhatItMust) {
    // What a text with nothing to keep becomes. Rows with CR LF or other values spell their result
    // out instead.
    const std::string on = kSection + "\nPacketSendRate=30\nPort=49123\n";
    // A rate of 1 or more stays as it is; 0, -5, a word or nothing becomes 30, on every line that
    // sets it. A port already there stays. Missing keys go right below the section's last key, the
    // rate before the port, and a missing section goes to the end after a blank line. A last line
    // without an end gets one only when something has to follow it: the row ending in Port=7 stays
    // as it is.
    const Case cases[] = {
        {"an empty file", "", on},
        {"a missing section, after a blank line", "[Other.Section]\r\nKey=Value\r\n",
         "[Other.Section]\r\nKey=Value\r\n\r\n" + kSection +
             "\r\nPacketSendRate=30\r\nPort=49123\r\n"},
        {"a missing section after a last line with no end", "; mine\n[A]\nK=V",
         "; mine\n[A]\nK=V\n\n" + on},
        {"the rate at 0", kSection + "\nPacketSendRate=0\nPort=49123\n", on},
        {"the rate at -5", kSection + "\nPacketSendRate=-5\nPort=49123\n", on},
        {"the rate at 60, kept", kSection + "\nPacketSendRate=60\nPort=49123\n",
         kSection + "\nPacketSendRate=60\nPort=49123\n"},
        {"the rate at 240, kept", kSection + "\nPacketSendRate=240\nPort=49123\n",
         kSection + "\nPacketSendRate=240\nPort=49123\n"},
        {"the rate as text", kSection + "\nPacketSendRate=fast\nPort=49123\n", on},
        {"the rate empty", kSection + "\nPacketSendRate=\nPort=49123\n", on},
        {"the rate written twice",
         kSection + "\nPacketSendRate=0\nPort=49123\nPacketSendRate=zero\n",
         kSection + "\nPacketSendRate=30\nPort=49123\nPacketSendRate=30\n"},
        {"keys in another case, the port kept",
         "[tagame.matchstatsexporter_ta]\npacketsendrate=0\nPORT=50000\n",
         "[tagame.matchstatsexporter_ta]\npacketsendrate=30\nPORT=50000\n"},
        {"spaces around = kept", kSection + "\nPacketSendRate = 0  \n Port =\t49200\n",
         kSection + "\nPacketSendRate = 30  \n Port =\t49200\n"},
        {"keys in another section only", "[Other]\nPacketSendRate=0\nPort=1\n",
         "[Other]\nPacketSendRate=0\nPort=1\n\n" + on},
        {"missing keys after the section's last key, before its comments",
         kSection + "\nWebPort=49124\n\n; the next one\n[Other]\nK=V\n",
         kSection + "\nWebPort=49124\nPacketSendRate=30\nPort=49123\n\n; the next one\n"
                    "[Other]\nK=V\n"},
        {"a missing key at the end of a file with no last line end",
         kSection + "\r\nPacketSendRate=0", kSection + "\r\nPacketSendRate=30\r\nPort=49123\r\n"},
        {"an empty section", kSection + "\n", on},
        {"CR LF kept", kSection + "\r\nPacketSendRate=0\r\n; c\r\n",
         kSection + "\r\nPacketSendRate=30\r\nPort=49123\r\n; c\r\n"},
        {"UTF-8 with a byte-order mark", kUtf8Mark + "; ÜnÏcødé\n[A]\n",
         kUtf8Mark + "; ÜnÏcødé\n[A]\n\n" + on},
        {"only a byte-order mark", kUtf8Mark, kUtf8Mark + on},
        {"UTF-16 LE", utf16("[A]\r\nK=V\r\n" + kSection + "\r\nPacketSendRate=0\r\n"),
         utf16("[A]\r\nK=V\r\n" + kSection + "\r\nPacketSendRate=30\r\nPort=49123\r\n")},
        {"on already: not a byte changed", utf16(kSection + "\r\nPacketSendRate=1\r\nPort=7"),
         utf16(kSection + "\r\nPacketSendRate=1\r\nPort=7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        // The "\n" is only for a text with no line end of its own, so the CR LF rows must still
        // come back with CR LF.
        auto after = switchOnStatsApi(c.before, "\n", &problem);
        ASSERT_TRUE(after) << problem;
        EXPECT_EQ(*after, c.after);
        auto values = readStatsApiIni(*after, &problem);
        ASSERT_TRUE(values) << problem;
        EXPECT_TRUE(values->on());
        // Switching twice must equal switching once. If keys just added were not found again, the
        // text would grow with each call.
        EXPECT_EQ(switchOnStatsApi(*after, "\n", &problem), *after) << "not on after switching";
    }
}

TEST(StatsApiIni, ANewFileTakesThePlatformsLineEnd) {
    std::string problem;
    // An empty text has no line end to follow, so the one passed in is used for all three lines.
    EXPECT_EQ(switchOnStatsApi("", "\r\n", &problem),
              kSection + "\r\nPacketSendRate=30\r\nPort=49123\r\n");
    // A file's own line ends win over the platform's.
    EXPECT_EQ(switchOnStatsApi("[A]\nK=V\n", "\r\n", &problem),
              "[A]\nK=V\n\n" + kSection + "\nPacketSendRate=30\nPort=49123\n");
}

TEST(StatsApiIni, FilesInOtherEncodingsAreRefusedNotEdited) {
    // The lengths are given because these texts hold zero bytes, where a string made from the
    // pointer alone would end. The 5-byte row is the mark, one whole character and half of the
    // next. The UTF-32 row starts with the same FF FE as UTF-16 little-endian, and only the two
    // zeros after it tell them apart.
    const std::pair<std::string, const char*> refused[] = {
        {std::string("\xFE\xFF\0[", 4),
         "it is in UTF-16 big-endian, which brawlkeeper does not edit"},
        {std::string("[\0A\0]\0", 6), "it is neither UTF-8 nor UTF-16 with a byte-order mark"},
        {std::string("\xFF\xFE[\0A", 5), "it is in UTF-16 but ends in half a character"},
        {std::string("\xFF\xFE\0\0[\0\0\0", 8), "it is in UTF-32, which brawlkeeper does not edit"},
    };
    for (const auto& [bytes, reason] : refused) {
        SCOPED_TRACE(reason);
        std::string problem;
        EXPECT_FALSE(switchOnStatsApi(bytes, "\n", &problem));
        EXPECT_EQ(problem, reason);
        EXPECT_FALSE(readStatsApiIni(bytes, &problem));
    }
}

TEST(StatsApiIni, ARunReadsTheRateAndThePortOfTheSection) {
    // The port is read whether or not the rate is on: +0 counts as 0 and so is off, yet 049200
    // still gives 49200. Of two Port lines the first counts, and keys in another section do not.
    struct Read {
        std::string text;
        bool on;
        // Empty when the section gives no port from 1 to 65535: no line at all, 0, 70000, or
        // digits with a blank among them.
        std::optional<std::uint16_t> port;
    } reads[] = {
        {"", false, std::nullopt},
        {kSection + "\nPacketSendRate=30\nPort=49200\n", true, 49200},
        {kSection + "\nPacketSendRate=+0\nPort=049200\n", false, 49200},
        {kSection + "\nPacketSendRate=1\nPort=49200\nPort=1\n", true, 49200},
        {"[Other]\nPacketSendRate=30\nPort=49200\n" + kSection + "\nport = 5\n", false, 5},
        {kSection + "\nPort=70000\n", false, std::nullopt},
        {kSection + "\nPort=0\n", false, std::nullopt},
        {kSection + "\nPort=49 123\n", false, std::nullopt},
        {utf16(kSection + "\r\nPacketSendRate=120\r\nPort=40000\r\n"), true, 40000},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.text);
        std::string problem;
        auto values = readStatsApiIni(r.text, &problem);
        ASSERT_TRUE(values) << problem;
        EXPECT_EQ(values->on(), r.on);
        EXPECT_EQ(values->tcpPort(), r.port);
    }
}

}  // namespace
