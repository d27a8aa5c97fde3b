// The dynamic symbol table of the Linux library, as nm lists it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

using namespace bwktest;

// Lists the symbols the built plugin defines for the dynamic linker and compares the sorted names
// with a fixed list, so a missing name fails as surely as an extra one.
TEST(ExportsRecord, TheLibraryDefinesNoOtherDynamicSymbol) {
    std::string command = "nm -D --defined-only --format=posix '" + pluginPath().string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> names;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        names.push_back(text.substr(0, text.find(' ')));
    }
    // A failing nm shows up here, not as a short list.
    ASSERT_EQ(pclose(pipe), 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"deleteMe", "exports", "getPlugin"}));
}

}  // namespace
