// The words of the file writer's fault seam: which call a test makes fail
// and what the failure does. The writer's test build and the tests that
// order its failures both read them here.
#pragma once

namespace brawlkeeper {

// The writer's system calls, in the order a write makes them.
enum class FileCall { Open, Size, Write, Position, Resize, Close };

// A set of calls, one bit a call: the calls an order counts.
using FileCalls = unsigned;
constexpr FileCalls callSet(FileCall call) {
    return 1u << static_cast<unsigned>(call);
}
inline constexpr FileCalls kEveryFileCall =
    (1u << (static_cast<unsigned>(FileCall::Close) + 1)) - 1;
inline constexpr FileCalls kWritesOnly = callSet(FileCall::Write);

// What the ordered call does: fail with an error number, or, for a write,
// write half of what it was given or nothing at all.
enum class FileFaultEffect { Fail = 0, ShortWrite = 1, ZeroWrite = 2 };

}  // namespace brawlkeeper
