// The line language of the host console.
#include <gtest/gtest.h>

#include "console.h"

namespace {

using Words = std::vector<std::string>;

// Quoted parts join the text they touch, and an empty pair still makes a word. A backslash escapes
// only within quotes: outside them it stays, as in the back\slash row. Tabs and a carriage return
// separate words like blanks.
TEST(ConsoleLanguage, SplitsWordsAndQuotes) {
    struct Case {
        const char* line;
        Words words;
    } cases[] = {
        {"a b  c", {"a", "b", "c"}},
        {"\ta\t b \r", {"a", "b"}},
        {"set \"Exterms: \"", {"set", "Exterms: "}},
        {"x \"\"", {"x", ""}},
        {"x \"\" \"\"", {"x", "", ""}},
        {"ab\"c d\"e", {"abc de"}},
        {"q \"say \\\"hi\\\" \\\\ \"", {"q", "say \"hi\" \\ "}},
        {"back\\slash", {"back\\slash"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto words = hostsim::splitWords(c.line, &error);
        // Must be an ASSERT: the next line dereferences the optional.
        ASSERT_TRUE(words.has_value()) << c.line << ": " << error;
        EXPECT_EQ(*words, c.words) << c.line;
    }
}

TEST(ConsoleLanguage, AnUnterminatedQuoteIsAnError) {
    std::string error;
    EXPECT_FALSE(hostsim::splitWords("set \"open", &error).has_value());
    EXPECT_EQ(error, "unterminated quote");
}

TEST(ConsoleLanguage, QuotedWordsReadBackUnchanged) {
    // The empty value would vanish if left bare, and a final backslash left unescaped would
    // swallow the closing quote.
    for (std::string value : {"", "plain", "two words", "quote \" inside", "back \\ slash \\"}) {
        std::string error;
        auto words = hostsim::splitWords("name " + hostsim::quoteWord(value), &error);
        ASSERT_TRUE(words.has_value()) << value;
        EXPECT_EQ(*words, (Words{"name", value}));
    }
}

}  // namespace
