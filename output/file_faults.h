// The file writer's system calls, open to failure in a test build of the
// library (BWK_FILE_FAULTS) and nothing but the calls themselves in the one
// a host loads: there injectedFault() is a constant that compiles away.
//
// A test orders a failure by number, the way the most careful embedded
// databases test their I/O: the N-th counted call from now fails, once or
// from then on, with a chosen error number; a write can also be cut short or
// made to write nothing. The test build exports two functions for it beside
// the host's three:
//
//   void bwkFailFileCall(long nth, int fromThenOn, unsigned counted, int effect, int error);
//   long bwkFileCallCount();   // calls counted since the last bwkFailFileCall
//
// nth 0 fails nothing. counted is the FileCalls the order counts; effect is
// a FileFaultEffect.
#pragma once

#include <cerrno>
#include <cstddef>
#include <optional>

#include "output/file_fault_kinds.h"

namespace brawlkeeper {

struct FileFault {
    FileFaultEffect effect = FileFaultEffect::Fail;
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

// In a test build, fails the call if the test said so, with errno set; in
// the library a host loads, always false at no cost.
inline bool failedByTest(FileCall call) {
    std::optional<FileFault> fault = injectedFault(call);
    if (!fault) return false;
    errno = fault->error;
    return true;
}

// A write as a test build may make it: cut short, writing nothing or failing.
template <typename Write>
long long writeAsTestSays(const char* data, std::size_t size, Write write) {
    std::optional<FileFault> fault = injectedFault(FileCall::Write);
    if (!fault) return write(data, size);
    switch (fault->effect) {
        case FileFaultEffect::ShortWrite:
            return write(data, size > 1 ? size / 2 : size);
        case FileFaultEffect::ZeroWrite:
            return 0;
        case FileFaultEffect::Fail:
            break;
    }
    errno = fault->error;
    return -1;
}

}  // namespace brawlkeeper
