// The one way the plugin writes a file: a fresh output stream in text mode
// that replaces the file, one write, close. A file that cannot be written is
// skipped without a word; the next write simply tries again.
#pragma once

#include <filesystem>
#include <string_view>

namespace brawlkeeper {

void writeTextFile(const std::filesystem::path& file, std::string_view content);

}  // namespace brawlkeeper
