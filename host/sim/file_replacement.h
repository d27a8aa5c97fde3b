// Replacing a file whole, so that a crash or a power cut at any moment leaves
// either the old file or the new one: the new bytes go to a temporary file
// beside it, are flushed to disk, and the temporary file is renamed over the
// old one; on Linux the folder is flushed after the rename too.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hostsim {

// Writes bytes as the whole of path through path + ".tmp", which is gone
// again afterwards. The new file takes the given permissions when there are
// some. nullopt on success, else the reason the first failing step gave.
std::optional<std::string> replaceFile(const std::filesystem::path& path, std::string_view bytes,
                                       std::optional<std::filesystem::perms> permissions);

// The file a chain of links ends at, existing or not: replacing that file,
// not the link, keeps the links.
std::filesystem::path linkTarget(std::filesystem::path path);

// The steps a replacement makes, each one system call (a write may take several).
enum class ReplaceStep { Create, Write, FlushFile, Close, Rename, FlushFolder };

// What a test makes of one call: an error number makes it fail as the system
// would, without running it; a short write writes half the bytes (at least one).
struct ReplaceFault {
    int error = 0;
    bool shortWrite = false;
};

// For tests: asked before every call of every replacement; an empty function
// (the default) lets every call run.
void setReplaceFault(std::function<ReplaceFault(ReplaceStep)> fault);

}  // namespace hostsim
