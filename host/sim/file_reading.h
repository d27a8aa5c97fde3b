// Reading a whole file the host was pointed at, with the system's reason
// when it cannot be read (a folder in its place, no permission, gone).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hostsim {

// The file's bytes into *content; nullopt on success, else the reason.
std::optional<std::string> readWholeFile(const std::filesystem::path& file, std::string* content);

// The text without a UTF-8 byte-order mark at its start.
std::string_view withoutByteOrderMark(std::string_view text);

}  // namespace hostsim
