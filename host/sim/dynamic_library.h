// The platform's loader behind one seam: the host opens plugin libraries,
// finds their exports and closes them through these calls only.
#pragma once

#include <filesystem>
#include <string>

namespace hostsim {

// An open library, or nullptr.
using LibraryHandle = void*;

// Opens the library at path, resolving all its references now. nullptr on
// failure; lastLibraryError() then tells why.
LibraryHandle openLibrary(const std::filesystem::path& path);
// The address of an exported symbol, nullptr when there is none.
void* findSymbol(LibraryHandle library, const char* name);
void closeLibrary(LibraryHandle library);
// The loader's own words about the last failure of this thread: dlerror()
// on Linux, the system message of GetLastError() on Windows.
std::string lastLibraryError();

}  // namespace hostsim
