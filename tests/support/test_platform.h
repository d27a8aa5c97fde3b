// What the tests ask of the operating system about loaded libraries. The
// temporary folders and hostsim as a process (host_fixture.h) live beside these
// in the same per-platform file.
#pragma once

#include <filesystem>

namespace bwktest {

// True while the library at path is still mapped into this process.
bool libraryResident(const std::filesystem::path& library);
// The load address of the library that holds address, nullptr for none.
const void* libraryBaseOf(const void* address);

}  // namespace bwktest
