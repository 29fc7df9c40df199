// The test hook that fails the N-th counted file operation.
#include "platform/dos/dos_faults.h"

namespace {

struct FaultState {
    uint32_t count = 0;
    uint32_t at = 0;
    DosError error = DosError::None;
    bool sticky = false;
};

FaultState faults;

} // namespace

void dos_fault_arm(uint32_t n, DosError error, bool sticky) {
    faults = FaultState{0, n, error, sticky};
}

uint32_t dos_fault_count() {
    return faults.count;
}

DosError dos_fault_next() {
    ++faults.count;
    if (faults.at == 0) return DosError::None;
    bool hit = faults.sticky ? faults.count >= faults.at : faults.count == faults.at;
    return hit ? faults.error : DosError::None;
}
