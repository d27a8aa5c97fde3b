// The tests' operating-system calls on Windows.
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "harness.h"
#include "test_platform.h"
#include "tied_child.h"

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

// The environment block a started program gets: this one's with the changes,
// as CREATE_UNICODE_ENVIRONMENT takes it.
std::wstring changedEnvironment(const std::vector<EnvironmentChange>& changes) {
    std::wstring block;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
        std::wstring variable(entry);
        bool changed = false;
        for (const EnvironmentChange& change : changes) {
            std::wstring prefix = wide(change.name) + L"=";
            changed = changed || _wcsnicmp(variable.c_str(), prefix.c_str(), prefix.size()) == 0;
        }
        if (!changed) block += variable + L'\0';
    }
    FreeEnvironmentStringsW(strings);
    for (const EnvironmentChange& change : changes) {
        if (change.value) block += wide(change.name) + L"=" + wide(*change.value) + L'\0';
    }
    return block + L'\0';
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
    if (CreateProcessW(hostsimPath().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED, nullptr, dir.c_str(), &startup, &process) &&
        startTiedToThisProcess(process)) {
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

struct BrawlkeeperProcess::State {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE process = nullptr;
};

BrawlkeeperProcess::BrawlkeeperProcess(const std::vector<std::string>& args, const fs::path& dir,
                                       const std::vector<EnvironmentChange>& environment,
                                       const StandardStreams& streams)
    : dir_(dir), state_(std::make_unique<State>()) {
    if (streams.closedOutput || streams.closedErrors || streams.outputPipe) {
        throw std::logic_error("closed standard output or error and an output pipe are POSIX only");
    }
    std::wstring commandLine = quoted(brawlkeeperPath().wstring());
    for (const std::string& arg : args) commandLine += L" " + quoted(wide(arg));
    // The program's end of the pipe is inherited, the test's end is not.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE reader = INVALID_HANDLE_VALUE;
    if (!CreatePipe(&reader, &state_->input, &inherit, 0)) throw std::runtime_error("no pipe");
    SetHandleInformation(state_->input, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOEXW startupEx{};
    STARTUPINFOW& startup = startupEx.StartupInfo;
    startup.cb = sizeof startupEx;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // A closed standard input is no handle at all, as a launcher gives none.
    if (streams.closedInput) {
        CloseHandle(reader);
        reader = nullptr;
    }
    startup.hStdInput = reader;
    startup.hStdOutput = inheritable(dir / ".stdout", true);
    startup.hStdError = inheritable(dir / ".stderr", true);
    // Only its standard handles: the fake game's sockets, an accept made
    // ready ahead among them, must not live on in the program.
    HANDLE handles[] = {startup.hStdOutput, startup.hStdError, startup.hStdInput};
    SIZE_T inheritedCount = streams.closedInput ? 2 : 3;
    HANDLE* inherited = handles;
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<char> list(listSize);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
    bool listed =
        InitializeProcThreadAttributeList(attributes, 1, 0, &listSize) &&
        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                  inheritedCount * sizeof(HANDLE), nullptr, nullptr);
    startupEx.lpAttributeList = listed ? attributes : nullptr;
    std::wstring block = changedEnvironment(awayFromTheUsersGame(dir, environment));
    PROCESS_INFORMATION process{};
    bool started =
        CreateProcessW(brawlkeeperPath().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
                           (listed ? EXTENDED_STARTUPINFO_PRESENT : 0),
                       block.data(), dir.c_str(), &startup, &process) &&
        startTiedToThisProcess(process);
    if (listed) DeleteProcThreadAttributeList(attributes);
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        if (handle != INVALID_HANDLE_VALUE && handle != nullptr) CloseHandle(handle);
    }
    if (!started) {
        closeInput();
        throw std::runtime_error("cannot start brawlkeeper");
    }
    CloseHandle(process.hThread);
    state_->process = process.hProcess;
}

BrawlkeeperProcess::~BrawlkeeperProcess() {
    if (state_->process != nullptr) {
        TerminateProcess(state_->process, static_cast<UINT>(-1));
        WaitForSingleObject(state_->process, INFINITE);
        CloseHandle(state_->process);
    }
    closeInput();
}

std::string BrawlkeeperProcess::output() const {
    return readFile(dir_ / ".stdout").value_or("");
}

long BrawlkeeperProcess::processId() const {
    return state_->process != nullptr ? static_cast<long>(GetProcessId(state_->process)) : -1;
}

bool BrawlkeeperProcess::send(std::string_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        if (state_->input == INVALID_HANDLE_VALUE ||
            !WriteFile(state_->input, text.data(), static_cast<DWORD>(text.size()), &written,
                       nullptr) ||
            written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

void BrawlkeeperProcess::closeInput() {
    if (state_->input != INVALID_HANDLE_VALUE) CloseHandle(state_->input);
    state_->input = INVALID_HANDLE_VALUE;
}

bool BrawlkeeperProcess::running() {
    return state_->process != nullptr && WaitForSingleObject(state_->process, 0) == WAIT_TIMEOUT;
}

ProcessResult BrawlkeeperProcess::finish(std::chrono::milliseconds limit) {
    int exitCode = -1;
    if (state_->process != nullptr) {
        if (WaitForSingleObject(state_->process, static_cast<DWORD>(limit.count())) ==
            WAIT_OBJECT_0) {
            DWORD code = 0;
            if (GetExitCodeProcess(state_->process, &code)) exitCode = static_cast<int>(code);
        } else {
            TerminateProcess(state_->process, static_cast<UINT>(-1));
            WaitForSingleObject(state_->process, INFINITE);
        }
        CloseHandle(state_->process);
        state_->process = nullptr;
    }
    closeInput();
    return {exitCode, readFile(dir_ / ".stdout").value_or(""),
            readFile(dir_ / ".stderr").value_or("")};
}

}  // namespace bwktest
