// The test build of the plugin, whose file writer fails the calls a test
// orders. The library is held open here as well as by the host, so that a
// failure ordered before a load holds for that load.
#pragma once

#include <filesystem>

namespace bwktest {

class FileFaults {
  public:
    enum class Effect { Fail = 0, ShortWrite = 1, ZeroWrite = 2 };

    // Throws std::runtime_error when the library or its controls are missing.
    FileFaults();
    ~FileFaults();
    FileFaults(const FileFaults&) = delete;
    FileFaults& operator=(const FileFaults&) = delete;

    static std::filesystem::path libraryPath();

    // The nth file call from now fails (and every one after it, fromThenOn):
    // Fail with the error number, or a write cut short or writing nothing.
    // With writesOnly, only writes are counted. nth 0 fails nothing.
    void failCall(long nth, bool fromThenOn, bool writesOnly, Effect effect, int error);
    void clear() { failCall(0, false, false, Effect::Fail, 0); }
    // File calls counted since the last order.
    long calls() const;

  private:
    void* library_ = nullptr;
    void (*fail_)(long, int, int, int, int) = nullptr;
    long (*count_)() = nullptr;
};

}  // namespace bwktest
