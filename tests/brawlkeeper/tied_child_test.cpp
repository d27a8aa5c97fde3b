// A program the tests start ends with the test, however the test ends: a
// helper starts brawlkeeper as the harness does and is killed, as a time
// limit kills a test, and the brawlkeeper it started must end too.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "harness.h"
#include "tied_child.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace {

using namespace bwktest;
using Clock = std::chrono::steady_clock;

// The helper's process, killed at the test's word.
class Helper {
  public:
    explicit Helper(const fs::path& folder) {
#ifdef _WIN32
        std::wstring commandLine =
            L"\"" + fs::path(BWK_TIED_CHILD_HOLDER).wstring() + L"\" \"" + folder.wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(fs::path(BWK_TIED_CHILD_HOLDER).c_str(), commandLine.data(), nullptr,
                           nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &process)) {
            CloseHandle(process.hThread);
            process_ = process.hProcess;
        }
#else
        pid_ = startTiedToThisProcess({{BWK_TIED_CHILD_HOLDER, folder.string()}, {}, {}, folder});
#endif
    }
    ~Helper() {
        kill();
    }
    bool started() const {
#ifdef _WIN32
        return process_ != nullptr;
#else
        return pid_ > 0;
#endif
    }
    void kill() {
#ifdef _WIN32
        if (process_ == nullptr) return;
        TerminateProcess(process_, 9);
        WaitForSingleObject(process_, INFINITE);
        CloseHandle(process_);
        process_ = nullptr;
#else
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
#endif
    }

  private:
#ifdef _WIN32
    HANDLE process_ = nullptr;
#else
    pid_t pid_ = -1;
#endif
};

// True once the process has ended, within LIMIT.
bool endsWithin(long pid, std::chrono::milliseconds limit) {
#ifdef _WIN32
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return true;
    bool ended = WaitForSingleObject(process, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
#else
    // No longer this helper's child, so it is not reaped here: a zombie has
    // ended as well.
    auto end = Clock::now() + limit;
    do {
        std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat").value_or("");
        std::size_t state = stat.rfind(')');
        if (stat.empty() || (state != std::string::npos && stat.compare(state, 3, ") Z") == 0)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (Clock::now() < end);
    return false;
#endif
}

TEST(TiedChild, AProgramATestStartedEndsWhenTheTestIsKilled) {
    TempDir temp;
    Helper helper(temp.path());
    ASSERT_TRUE(helper.started());
    std::optional<std::string> pid;
    for (auto end = Clock::now() + std::chrono::seconds(10); !pid && Clock::now() < end;) {
        pid = readFile(temp.path() / "child.pid");
        if (!pid) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(pid) << "the helper started no brawlkeeper";
    long child = std::stol(*pid);
    // It runs on until it is stopped: only its parent's end can end it here.
    EXPECT_FALSE(endsWithin(child, std::chrono::milliseconds(300)));
    helper.kill();
    EXPECT_TRUE(endsWithin(child, std::chrono::seconds(2)))
        << "brawlkeeper " << child << " outlived the process that started it";
}

}  // namespace
