// The tests' operating-system calls on Windows.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>

#include "harness.h"
#include "test_platform.h"

namespace bwktest {

namespace {

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        size);
    return result;
}

// One argument as the C runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(2 * backslashes, L'\\');
    out.push_back(L'"');
    return out;
}

HANDLE inheritable(const fs::path& file, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(file.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

TempDir::TempDir(const fs::path& parent) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const char* const letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "bwk-test-";
        for (int i = 0; i < 6; ++i) name += letters[random() % 36];
        std::error_code error;
        if (fs::create_directory(parent / name, error)) {
            path_ = parent / name;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder under " + parent.string());
}

fs::path memoryTempFolder() {
    return fs::temp_directory_path();
}

ProcessResult runHostsim(const std::vector<std::string>& args, const fs::path& dir,
                         std::string_view standardInput, StandardOutput output) {
    if (output == StandardOutput::FullDevice) {
        throw std::logic_error("no device is always full on this platform");
    }
    fs::path in = dir / ".stdin", out = dir / ".stdout", err = dir / ".stderr";
    writeFile(in, standardInput);
    std::error_code ignored;
    fs::remove(out, ignored);
    std::wstring commandLine = quoted(hostsimPath().wstring());
    for (const std::string& arg : args) commandLine += L" " + quoted(wide(arg));

    ProcessResult result;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(in, false);
    if (output == StandardOutput::ClosedPipe) {
        // The reading end goes at once: every write to the other one fails.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE reader = INVALID_HANDLE_VALUE, writer = INVALID_HANDLE_VALUE;
        if (!CreatePipe(&reader, &writer, &inherit, 0)) throw std::runtime_error("no pipe");
        CloseHandle(reader);
        startup.hStdOutput = writer;
    } else {
        startup.hStdOutput = inheritable(out, true);
    }
    startup.hStdError = inheritable(err, true);
    PROCESS_INFORMATION process{};
    if (CreateProcessW(hostsimPath().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                       nullptr, dir.c_str(), &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code)) result.exitCode = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    result.out = readFile(out).value_or("");
    result.err = readFile(err).value_or("");
    return result;
}

bool libraryResident(const fs::path& library) {
    return GetModuleHandleW(fs::absolute(library).c_str()) != nullptr;
}

const void* libraryBaseOf(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(address), &module)) {
        return nullptr;
    }
    return module;
}

std::uint64_t fileIdentity(const fs::path& file) {
    HANDLE handle =
        CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    bool known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!known) return 0;
    return (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
}

std::string folderAsFileReason() {
    return std::strerror(EACCES);
}

std::string asTextOnDisk(std::string_view text) {
    std::string bytes;
    for (char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return bytes;
}

std::string fromTextOnDisk(std::string_view bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text += bytes[i];
    }
    return text;
}

}  // namespace bwktest
