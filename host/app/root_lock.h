// One run a root, of hostsim or brawlkeeper alike: a second run on the same
// root would write back, at its exit, the settings lines the first one
// changed. Both programs lock the same file, so that either excludes the
// other. The lock is the operating system's on an open file, so it goes with
// the process however that ends; nothing stale is left to clear by hand.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace hostsim {

class RootLock {
  public:
    enum class Outcome { Held, InUse, Failed };

    // Takes the lock of ROOT (ROOT/hostsim.lock, made when missing; the
    // folder itself must exist). Never waits.
    explicit RootLock(const std::filesystem::path& root);
    ~RootLock();
    RootLock(const RootLock&) = delete;
    RootLock& operator=(const RootLock&) = delete;

    Outcome outcome() const { return outcome_; }
    // Why the lock could not be taken, when it failed.
    const std::string& reason() const { return reason_; }

  private:
    Outcome outcome_ = Outcome::Failed;
    std::string reason_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace hostsim
