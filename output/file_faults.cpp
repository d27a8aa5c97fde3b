// The failure plan of the test build (see file_faults.h). Built into that
// library only.
#include "output/file_faults.h"

#include "plugin/export.h"

namespace brawlkeeper {

namespace {

struct Plan {
    long nth = 0;
    bool fromThenOn = false;
    bool writesOnly = false;
    FileFault fault;
};

Plan plan;
long counted = 0;

}  // namespace

std::optional<FileFault> injectedFault(FileCall call) {
    if (plan.writesOnly && call != FileCall::Write) return std::nullopt;
    ++counted;
    if (plan.nth <= 0 || counted < plan.nth) return std::nullopt;
    if (counted > plan.nth && !plan.fromThenOn) return std::nullopt;
    // A cut-short or empty write makes sense for writes alone; any other call fails.
    if (call != FileCall::Write && plan.fault.effect != FileFault::Fail) {
        return FileFault{FileFault::Fail, plan.fault.error};
    }
    return plan.fault;
}

}  // namespace brawlkeeper

extern "C" {

BWK_EXPORT void bwkFailFileCall(long nth, int fromThenOn, int writesOnly, int effect, int error) {
    using brawlkeeper::FileFault;
    brawlkeeper::plan = {nth, fromThenOn != 0, writesOnly != 0,
                         FileFault{static_cast<FileFault::Effect>(effect), error}};
    brawlkeeper::counted = 0;
}

BWK_EXPORT long bwkFileCallCount() {
    return brawlkeeper::counted;
}

}  // extern "C"
