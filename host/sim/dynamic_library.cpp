/*
 * Loads a shared library at run time, finds its exports by name and unloads it, through the
 * Windows loader or dlopen and its relatives. A null result means failure, and lastLibraryError
 * then turns the system's pending error into text. Ask for it straight away on the same thread,
 * since later system calls may replace it. Symbols must not be used after closeLibrary has
 * unloaded their library.
 */
#include "dynamic_library.h"

#ifdef _WIN32
#include <windows.h>

#include <cstring>
#else
#include <dlfcn.h>
#endif

namespace hostsim {

#ifdef _WIN32

LibraryHandle openLibrary(const std::filesystem::path& path) {
    // The plugin's own folder is searched first for the DLLs it imports, and a
    // failure is reported to the caller, never in a dialog.
    UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The altered search path needs an absolute path.
    HMODULE module = LoadLibraryExW(std::filesystem::absolute(path).c_str(), nullptr,
                                    LOAD_WITH_ALTERED_SEARCH_PATH);
    // Saved because SetErrorMode could overwrite the code that lastLibraryError reads.
    DWORD error = GetLastError();
    SetErrorMode(previous);
    SetLastError(error);
    return module;
}

void* findSymbol(LibraryHandle library, const char* name) {
    FARPROC address = GetProcAddress(static_cast<HMODULE>(library), name);
    // Exports may be data as well as code; GetProcAddress types them all as code.
    void* symbol = nullptr;
    static_assert(sizeof symbol == sizeof address);
    std::memcpy(&symbol, &address, sizeof symbol);
    return symbol;
}

void closeLibrary(LibraryHandle library) {
    FreeLibrary(static_cast<HMODULE>(library));
}

std::string lastLibraryError() {
    DWORD code = GetLastError();
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length > 0) {
        // The first call measures the UTF-8 size, the second fills the buffer.
        int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                       nullptr, nullptr);
        message.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), message.data(), size,
                            nullptr, nullptr);
    }
    LocalFree(text);
    // System messages end in a full stop and line break, which would spoil a one-line diagnostic.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    if (message.empty()) message = "error " + std::to_string(code);
    return message;
}

#else

LibraryHandle openLibrary(const std::filesystem::path& path) {
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* findSymbol(LibraryHandle library, const char* name) {
    return dlsym(library, name);
}

void closeLibrary(LibraryHandle library) {
    dlclose(library);
}

std::string lastLibraryError() {
    // dlerror also clears the error, so a second call in a row gives "unknown error".
    const char* text = dlerror();
    return text ? text : "unknown error";
}

#endif

}  // namespace hostsim
