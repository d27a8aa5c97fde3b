#include "output/text_file.h"

#include <fstream>

namespace brawlkeeper {

void writeTextFile(const std::filesystem::path& file, std::string_view content) {
    std::ofstream out(file, std::ios::out | std::ios::trunc);
    if (!out) return;
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
}

}  // namespace brawlkeeper
