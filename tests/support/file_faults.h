// The test build of the plugin, whose file writer fails the calls a test
// orders. The library is held open here as well as by the host, so that a
// failure ordered before a load holds for that load.
#pragma once

#include <filesystem>

#include "output/file_fault_kinds.h"

namespace bwktest {

class FileFaults {
  public:
    using Effect = brawlkeeper::FileFaultEffect;

    // Throws std::runtime_error when the library or its controls are missing.
    FileFaults();
    ~FileFaults();
    FileFaults(const FileFaults&) = delete;
    FileFaults& operator=(const FileFaults&) = delete;

    static std::filesystem::path libraryPath();

    // The nth of the counted file calls from now fails (and every one after
    // it, fromThenOn): Fail with the error number, or a write cut short or
    // writing nothing. nth 0 fails nothing.
    void failCall(long nth, bool fromThenOn, brawlkeeper::FileCalls counted, Effect effect,
                  int error);
    void clear() { failCall(0, false, brawlkeeper::kEveryFileCall, Effect::Fail, 0); }
    // File calls counted since the last order.
    long calls() const;

  private:
    void* library_ = nullptr;
    void (*fail_)(long, int, unsigned, int, int) = nullptr;
    long (*count_)() = nullptr;
};

}  // namespace bwktest
