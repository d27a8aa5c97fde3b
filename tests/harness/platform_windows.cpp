// The tests' operating-system calls on Windows.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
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

// Converts UTF-8 to UTF-16 in two calls: the first, with no buffer, only counts the units, the
// second fills the string. The length is passed, so no terminator is counted. Empty text returns
// early because MultiByteToWideChar fails on length 0.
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
    // Backslashes alone need no quoting, as they are special only before a quote. An empty
    // argument must be quoted, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A run of backslashes is held back until the character after it is known. Before a quote
        // it is doubled, with one more to escape the quote: one backslash and a quote become three
        // backslashes and a quote. Before anything else it stays as it was.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(2 * backslashes, L'\\');
    out.push_back(L'"');
    return out;
}

// Opens a file with a handle that a child can inherit. Writing creates or empties the file,
// reading needs it to exist. Sharing both ways lets the test read the output while the program
// still writes it. Gives INVALID_HANDLE_VALUE on failure.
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
    // The block is a row of null-terminated strings closed by an empty one, so a step is the
    // length plus one.
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
        std::wstring variable(entry);
        bool changed = false;
        for (const EnvironmentChange& change : changes) {
            // The "=" makes the whole name count: HOME= does not match HOMEPATH=. Case is ignored,
            // as Windows does with variable names.
            std::wstring prefix = wide(change.name) + L"=";
            changed = changed || _wcsnicmp(variable.c_str(), prefix.c_str(), prefix.size()) == 0;
        }
        if (!changed) block += variable + L'\0';
    }
    FreeEnvironmentStringsW(strings);
    for (const EnvironmentChange& change : changes) {
        // The old entry was left out above whether or not there is a value, so a change without
        // one amounts to removal.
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
        // Gives false for a folder that already exists, so one made by somebody else is never
        // taken over and later removed; another name is tried instead. A parent that cannot be
        // written to uses up all the attempts and ends in the throw.
        if (fs::create_directory(parent / name, error)) {
            path_ = parent / name;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder under " + parent.string());
}

// No memory-backed folder is looked for here; callers get the usual one.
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
    // With a closed pipe nothing writes .stdout, and one left by an earlier run in dir would be
    // read back below as the output of this run.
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
    // The command line goes in as a writable buffer because CreateProcessW may change it. The
    // process is created suspended, so that startTiedToThisProcess gets hold of it before it runs
    // any code of its own. If either call fails, the exit code stays -1.
    if (CreateProcessW(hostsimPath().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED, nullptr, dir.c_str(), &startup, &process) &&
        startTiedToThisProcess(process)) {
        // There is no limit here, unlike finish(): a hostsim that never ends holds up the test.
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

// Only asks: GetModuleHandleW neither loads the library nor adds a reference, so the question
// cannot keep it resident. The full path keeps a library of the same name from another folder from
// counting.
bool libraryResident(const fs::path& library) {
    return GetModuleHandleW(fs::absolute(library).c_str()) != nullptr;
}

const void* libraryBaseOf(const void* address) {
    HMODULE module = nullptr;
    // The module is found by an address inside it, and its reference count is left alone, so there
    // is nothing to release. An HMODULE is the address the module is loaded at, hence the return
    // below.
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(address), &module)) {
        return nullptr;
    }
    return module;
}

std::uint64_t fileIdentity(const fs::path& file) {
    // No access rights are asked for, which is enough to read the file's information and does not
    // get in the way of others who have it open. The backup flag lets folders be opened too.
    HANDLE handle =
        CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    bool known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!known) return 0;
    // Two 32-bit halves make one number: high 1 and low 2 give 4294967298. It tells files apart
    // only within one volume, and 0 stands for a file that could not be asked.
    return (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
}

std::string folderAsFileReason() {
    return std::strerror(EACCES);
}

// Does what a text-mode stream does on writing: "a\nb" becomes "a\r\nb". A '\r' already there is
// kept, so "\r\n" becomes "\r\r\n".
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
        // Only a '\r' right before '\n' goes; a lone one stays. "\r\r\n" gives "\r\n", so this
        // undoes asTextOnDisk exactly.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text += bytes[i];
    }
    return text;
}

namespace {

// A started program, with the test's ends of its pipes.
struct StartedProgram {
    // Null means no process, before the start or after its end was handled, while a missing pipe
    // end is INVALID_HANDLE_VALUE. The helpers below test for just these values.
    HANDLE process = nullptr;
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE output = INVALID_HANDLE_VALUE;  // with an output pipe
};

// Starts the program in dir: its standard input a pipe (no handle at all
// with closedInput, as a launcher gives none), standard output into dir's
// .stdout or, with outputPipe, a pipe, standard error into dir's .stderr;
// the environment this one's, or the block given. Only those handles are
// inherited: the fake game's sockets, an accept made ready ahead among
// them, must not live on in the program. Throws when it cannot start.
StartedProgram startProgram(const fs::path& program, const std::vector<std::string>& args,
                            const fs::path& dir, const StandardStreams& streams,
                            std::wstring* environmentBlock = nullptr) {
    if (streams.closedOutput || streams.closedErrors) {
        throw std::logic_error("closed standard output or error are POSIX only");
    }
    std::wstring commandLine = quoted(program.wstring());
    for (const std::string& arg : args) commandLine += L" " + quoted(wide(arg));
    // The program's ends of the pipes are inherited, the test's ends are not.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    StartedProgram started;
    HANDLE reader = INVALID_HANDLE_VALUE;
    if (!CreatePipe(&reader, &started.input, &inherit, 0)) throw std::runtime_error("no pipe");
    // CreatePipe made both ends inheritable. If a program inherited the writing end of its own
    // input, closeInput() would never give it an end of file.
    SetHandleInformation(started.input, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOEXW startupEx{};
    STARTUPINFOW& startup = startupEx.StartupInfo;
    startup.cb = sizeof startupEx;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // With the reading end gone as well, whatever the test sends fails at once.
    if (streams.closedInput) {
        CloseHandle(reader);
        reader = nullptr;
    }
    startup.hStdInput = reader;
    if (streams.outputPipe) {
        if (!CreatePipe(&started.output, &startup.hStdOutput, &inherit, 0)) {
            throw std::runtime_error("no pipe");
        }
        SetHandleInformation(started.output, HANDLE_FLAG_INHERIT, 0);
    } else {
        startup.hStdOutput = inheritable(dir / ".stdout", true);
    }
    startup.hStdError = inheritable(dir / ".stderr", true);
    // Input comes last so that a count of 2 leaves it out when it is null. The array must outlive
    // CreateProcessW, as the attribute list refers to it and does not copy it.
    HANDLE handles[] = {startup.hStdOutput, startup.hStdError, startup.hStdInput};
    SIZE_T inheritedCount = streams.closedInput ? 2 : 3;
    SIZE_T listSize = 0;
    // This call is meant to fail: it only reports how large the buffer must be.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<char> list(listSize);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
    bool listed =
        InitializeProcThreadAttributeList(attributes, 1, 0, &listSize) &&
        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                  inheritedCount * sizeof(HANDLE), nullptr, nullptr);
    startupEx.lpAttributeList = listed ? attributes : nullptr;
    PROCESS_INFORMATION process{};
    DWORD flags = CREATE_SUSPENDED | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0) |
                  (environmentBlock != nullptr ? CREATE_UNICODE_ENVIRONMENT : 0);
    bool made = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                               environmentBlock != nullptr ? environmentBlock->data() : nullptr,
                               dir.c_str(), &startup, &process) &&
                startTiedToThisProcess(process);
    if (listed) DeleteProcThreadAttributeList(attributes);
    // The program has its own copies by now. A reading end of its input kept open here would let
    // writes seem to succeed after the program has ended.
    for (HANDLE handle : handles) {
        if (handle != INVALID_HANDLE_VALUE && handle != nullptr) CloseHandle(handle);
    }
    if (!made) {
        for (HANDLE end : {started.input, started.output}) {
            if (end != INVALID_HANDLE_VALUE) CloseHandle(end);
        }
        throw std::runtime_error("cannot start " + program.filename().string());
    }
    CloseHandle(process.hThread);
    started.process = process.hProcess;
    return started;
}

// Waits up to limit for the process to end, and closes it: its exit code,
// or -1 when it had to be killed.
int finishProcess(HANDLE& process, std::chrono::milliseconds limit) {
    if (process == nullptr) return -1;
    int exitCode = -1;
    if (WaitForSingleObject(process, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0) {
        DWORD code = 0;
        if (GetExitCodeProcess(process, &code)) exitCode = static_cast<int>(code);
    } else {
        TerminateProcess(process, static_cast<UINT>(-1));
        // TerminateProcess only asks for the end. Waiting for it makes sure that the program
        // writes nothing more before its output files are read.
        WaitForSingleObject(process, INFINITE);
    }
    CloseHandle(process);
    // Makes a second finish give -1 and leaves the destructor nothing to kill.
    process = nullptr;
    return exitCode;
}

void killProcess(HANDLE& process) {
    if (process == nullptr) return;
    TerminateProcess(process, static_cast<UINT>(-1));
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
    process = nullptr;
}

// Goes on after a partial write until all is written; false when the pipe is closed or its reader
// gone. Empty text gives true even on a closed pipe.
bool writeAll(HANDLE pipe, std::string_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        if (pipe == INVALID_HANDLE_VALUE ||
            !WriteFile(pipe, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

// May be called again, since the handle is reset. Closing the input's end is what the program sees
// as the end of its input.
void closePipe(HANDLE& pipe) {
    if (pipe != INVALID_HANDLE_VALUE) CloseHandle(pipe);
    pipe = INVALID_HANDLE_VALUE;
}

// Ctrl+C reaches every process on a console, and a test may have none of
// its own (Wine gives none to a program whose output is not a terminal): the
// test takes a fresh console, which the programs it starts then share, and
// lets Ctrl+C pass itself by.
BOOL WINAPI letCtrlCPass(DWORD event) {
    // TRUE marks the event as handled, so the default handler, which would end the test, does not
    // run. Other events are passed on.
    return event == CTRL_C_EVENT ? TRUE : FALSE;
}

void takeAConsoleOfOurOwn() {
    // Runs once per test process, and its outcome is kept: after a failure every later call throws
    // too. The old console is let go first because a process can have only one.
    static const bool taken = [] {
        FreeConsole();
        bool allocated = AllocConsole() != 0;
        SetConsoleCtrlHandler(letCtrlCPass, TRUE);
        return allocated;
    }();
    if (!taken) throw std::runtime_error("no console to send Ctrl+C on");
}

}  // namespace

struct HostsimProcess::State {
    StartedProgram program;
    std::string piped;  // what was read from the output pipe so far
};

HostsimProcess::HostsimProcess(const std::vector<std::string>& args, const fs::path& dir,
                               const StandardStreams& streams)
    : dir_(dir), state_(std::make_unique<State>()) {
    // Must come before the start, since a program gets its parent's console when it is created.
    takeAConsoleOfOurOwn();
    state_->program = startProgram(hostsimPath(), args, dir, {.outputPipe = streams.outputPipe});
}

HostsimProcess::~HostsimProcess() {
    // Killed before its input is closed, so that it cannot act on an end of input while being torn
    // down.
    killProcess(state_->program.process);
    closePipe(state_->program.input);
    closePipe(state_->program.output);
}

std::string HostsimProcess::pipedOutput() {
    char chunk[65536];
    DWORD ready = 0, got = 0;
    HANDLE pipe = state_->program.output;
    // PeekNamedPipe tells how much is there without waiting, and no more than that is asked for,
    // so ReadFile does not block. With 100000 bytes ready, the first round takes 65536 and the
    // next 34464.
    while (pipe != INVALID_HANDLE_VALUE &&
           PeekNamedPipe(pipe, nullptr, 0, nullptr, &ready, nullptr) && ready > 0 &&
           ReadFile(pipe, chunk, std::min<DWORD>(ready, sizeof chunk), &got, nullptr) && got > 0) {
        state_->piped.append(chunk, got);
    }
    return state_->piped;
}

void HostsimProcess::send(std::string_view text) {
    writeAll(state_->program.input, text);
}

void HostsimProcess::closeInput() {
    closePipe(state_->program.input);
}

void HostsimProcess::signal(int number) {
    if (number != SIGINT) throw std::logic_error("only SIGINT, as a Ctrl+C, reaches it here");
    // Group 0 means every process on the console, the test included, which letCtrlCPass shields.
    if (state_->program.process != nullptr) GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
}

ProcessResult HostsimProcess::finish() {
    // The input is left open during the wait, so a hostsim still waiting for a line may run into
    // the limit unless closeInput() or signal() came first. Piped output is not collected here;
    // pipedOutput() gives it.
    int exitCode = finishProcess(state_->program.process, std::chrono::seconds(10));
    return {exitCode, readFile(dir_ / ".stdout").value_or(""),
            readFile(dir_ / ".stderr").value_or("")};
}

struct BrawlkeeperProcess::State {
    StartedProgram program;
};

BrawlkeeperProcess::BrawlkeeperProcess(const std::vector<std::string>& args, const fs::path& dir,
                                       const std::vector<EnvironmentChange>& environment,
                                       const StandardStreams& streams)
    : dir_(dir), state_(std::make_unique<State>()) {
    if (streams.outputPipe) throw std::logic_error("brawlkeeper's output pipe is POSIX only");
    // The block is a local that startProgram only points to, so it must live until that call
    // returns.
    std::wstring block = changedEnvironment(awayFromTheUsersGame(dir, environment));
    state_->program = startProgram(brawlkeeperPath(), args, dir, streams, &block);
}

BrawlkeeperProcess::~BrawlkeeperProcess() {
    killProcess(state_->program.process);
    closeInput();
}

std::string BrawlkeeperProcess::output() const {
    return readFile(dir_ / ".stdout").value_or("");
}

long BrawlkeeperProcess::processId() const {
    HANDLE process = state_->program.process;
    // After finish() the handle is gone and the id is -1.
    return process != nullptr ? static_cast<long>(GetProcessId(process)) : -1;
}

bool BrawlkeeperProcess::send(std::string_view text) {
    return writeAll(state_->program.input, text);
}

void BrawlkeeperProcess::closeInput() {
    closePipe(state_->program.input);
}

bool BrawlkeeperProcess::running() {
    HANDLE process = state_->program.process;
    // A wait of zero only looks: a timeout means the process has not ended. The handle stays open,
    // so finish() can still get the exit code.
    return process != nullptr && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

ProcessResult BrawlkeeperProcess::finish(std::chrono::milliseconds limit) {
    int exitCode = finishProcess(state_->program.process, limit);
    closeInput();
    return {exitCode, readFile(dir_ / ".stdout").value_or(""),
            readFile(dir_ / ".stderr").value_or("")};
}

}  // namespace bwktest
