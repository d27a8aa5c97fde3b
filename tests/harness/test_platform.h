// What the tests ask of the operating system about loaded libraries and text
// files. The temporary folders and hostsim as a process (harness.h) live
// beside these in the same per-platform file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace bwktest {

// True while the library at path is still mapped into this process.
bool libraryResident(const std::filesystem::path& library);
// The load address of the library that holds address, nullptr for none.
const void* libraryBaseOf(const void* address);

// What tells one file from another on its volume (the inode on Linux, the
// file index on Windows); 0 when the file cannot be asked.
std::uint64_t fileIdentity(const std::filesystem::path& file);

// The system's reason when a folder stands where a file is to be written:
// "Is a directory" on Linux, "Permission denied" on Windows.
std::string folderAsFileReason();

// The bytes a text-mode write of text leaves on disk: each '\n' becomes CR LF
// on Windows and stays LF elsewhere.
std::string asTextOnDisk(std::string_view text);
// What a text-mode read of those bytes gives back.
std::string fromTextOnDisk(std::string_view bytes);

}  // namespace bwktest
