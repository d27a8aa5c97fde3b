// Paths to and from UTF-8 text. The host's words (arguments, script lines,
// console messages) are UTF-8 on every platform, while a Windows path is wide:
// a narrow conversion there would go through the system code page, which
// throws on or mangles letters outside it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace hostsim {

inline std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// For messages: with '/' between names, so that they read the same on every
// platform (Windows takes '/' as well).
inline std::string utf8Text(const std::filesystem::path& path) {
    std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace hostsim
