// The DOS side's state record, its boot from the profile, and what every call shares: break delivery,
// the last error, critical errors.
#include "platform/dos/dos_state.h"

#include "platform/bios/low_memory.h"
#include "platform/dos/ansi_console.h"
#include "platform/dos/dos_boot.h"
#include "platform/dos/dos_faults.h"
#include "platform/dos/drive_table.h"
#include "platform/dos/handle_table.h"
#include "platform/dos/search_table.h"
#include "platform/drives/drive.h"

#include <unistd.h>

DosState& dos_state() {
    static DosState state;
    if (!state.booted) {
        state.booted = true;
        drive_table_boot(state);
    }
    return state;
}

void dos_boot() {
    DosState& s = dos_state();
    for (auto& f : s.handles) {
        if (f && f->later) later_close(*f);
        if (f && f->fd >= 0) close(f->fd);
    }
    s.handles.clear();
    s.searches.clear();
    s.critical = nullptr;
    s.on_break = nullptr;
    s.break_pending = false;
    s.last_error = 0;
    dos_fault_arm(0);
    drive_table_boot(s);
    low_memory_boot();
    console_reset();
}

void dos_enter() {
    DosState& s = dos_state();
    if (!s.break_pending.exchange(false)) return;
    if (s.on_break) s.on_break();
}

DosError dos_fail(DosError error) {
    dos_state().last_error = static_cast<uint16_t>(error);
    return error;
}

DosError dos_answer(DosError error) {
    return error == DosError::None ? error : dos_fail(error);
}

bool dos_critical(uint8_t drive, uint16_t code, uint8_t status_bits) {
    DosState& s = dos_state();
    uint16_t status_word = static_cast<uint16_t>((kCritAllowed | status_bits) << 8 | drive);
    // Without a handler DOS would prompt; the program has none yet, so the call simply fails.
    uint8_t answer = s.critical ? s.critical(status_word, code, nullptr) : 3;
    if (answer == 1) return true;
    // "Ignore" and "abort" fail the call too: there is no data to pretend with, and ending the program
    // from inside DOS would skip the installer's own exit path.
    dos_fail(DosError::FailedCritical);
    return false;
}
