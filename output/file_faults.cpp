// The failure plan of the test build (see file_faults.h). Built into that
// library only.
#include "output/file_faults.h"

#include "plugin/export.h"

namespace brawlkeeper {

namespace {

struct Plan {
    long nth = 0;
    bool fromThenOn = false;
    FileCalls counted = kEveryFileCall;
    FileFault fault;
};

Plan plan;
long callsCounted = 0;

}  // namespace

std::optional<FileFault> injectedFault(FileCall call) {
    if ((plan.counted & callSet(call)) == 0) return std::nullopt;
    ++callsCounted;
    if (plan.nth <= 0 || callsCounted < plan.nth) return std::nullopt;
    if (callsCounted > plan.nth && !plan.fromThenOn) return std::nullopt;
    // A cut-short or empty write makes sense for writes alone; any other call fails.
    if (call != FileCall::Write && plan.fault.effect != FileFaultEffect::Fail) {
        return FileFault{FileFaultEffect::Fail, plan.fault.error};
    }
    return plan.fault;
}

}  // namespace brawlkeeper

extern "C" {

BWK_EXPORT void bwkFailFileCall(long nth, int fromThenOn, unsigned counted, int effect, int error) {
    using namespace brawlkeeper;
    plan = {nth, fromThenOn != 0, counted, FileFault{static_cast<FileFaultEffect>(effect), error}};
    callsCounted = 0;
}

BWK_EXPORT long bwkFileCallCount() {
    return brawlkeeper::callsCounted;
}

}  // extern "C"
