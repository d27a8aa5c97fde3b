// The file writer's system calls, open to failure in a test build of the
// library (BWK_FILE_FAULTS) and nothing but the calls themselves in the one
// a host loads: there injectedFault() is a constant that compiles away.
//
// A test orders a failure by number, the way the most careful embedded
// databases test their I/O: the N-th call from now fails, once or from then
// on, with a chosen error number; a write can also be cut short or made to
// write nothing. The test build exports two functions for it beside the
// host's three:
//
//   void bwkFailFileCall(long nth, int fromThenOn, int writesOnly, int effect, int error);
//   long bwkFileCallCount();   // calls counted since the last bwkFailFileCall
//
// nth 0 fails nothing. writesOnly counts writes alone. effect is a FileFault::Effect.
#pragma once

#include <optional>

namespace brawlkeeper {

enum class FileCall { Open, Size, Write, Position, Resize, Close };

struct FileFault {
    enum Effect { Fail = 0, ShortWrite = 1, ZeroWrite = 2 };
    Effect effect = Fail;
    int error = 0;  // for Fail
};

#ifdef BWK_FILE_FAULTS
// The fault ordered for this call, if any; counts the call.
std::optional<FileFault> injectedFault(FileCall call);
#else
constexpr std::optional<FileFault> injectedFault(FileCall) {
    return std::nullopt;
}
#endif

}  // namespace brawlkeeper
