#include "output/text_file.h"

#include <cstdio>

namespace brawlkeeper {

namespace {

std::FILE* openForWriting(const std::filesystem::path& file) {
#ifdef _WIN32
    return _wfopen(file.c_str(), L"w");
#else
    return std::fopen(file.c_str(), "w");
#endif
}

}  // namespace

void writeTextFile(const std::filesystem::path& file, std::string_view content) {
    std::FILE* out = openForWriting(file);
    if (out == nullptr) return;
    // Unbuffered, so that the one write goes straight to the file: a file
    // stream would set up a locale and allocate a buffer for every write,
    // which costs about a fifth of the whole rewrite.
    std::setvbuf(out, nullptr, _IONBF, 0);
    std::fwrite(content.data(), 1, content.size(), out);
    std::fclose(out);
}

}  // namespace brawlkeeper
