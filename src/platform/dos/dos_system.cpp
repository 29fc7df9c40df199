// The system facts of DOS and the program's handlers: version, verify flag, boot drive, machine name,
// the last error, the critical-error and break handlers.
#include "platform/dos/dos.h"
#include "platform/dos/dos_state.h"
#include "platform/bios/keyboard.h"
#include "platform/machine/machine.h"

#include <cstring>

DosVersion dos_version() {
    dos_enter();
    return DosVersion{machine().dos_major, machine().dos_minor};
}

bool dos_get_verify() {
    dos_enter();
    return dos_state().verify;
}

void dos_set_verify(bool on) {
    dos_enter();
    dos_state().verify = on;
}

uint8_t dos_boot_drive() {
    dos_enter();
    return static_cast<uint8_t>(machine().boot_drive - 'A' + 1);
}

// 5E00h: fifteen characters padded with blanks, then a NUL; false (CH = 0) when no name is set.
bool dos_machine_name(char out[16]) {
    dos_enter();
    const std::string& name = machine().network.machine_name;
    std::memset(out, ' ', 15);
    out[15] = 0;
    if (name.empty()) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, name.data(), name.size() < 15 ? name.size() : 15);
    return true;
}

uint16_t dos_last_error() {
    return dos_state().last_error;
}
void dos_set_last_error(uint16_t code) {
    dos_state().last_error = code;
}

CriticalHandler dos_get_critical_handler() {
    return dos_state().critical;
}
void dos_set_critical_handler(CriticalHandler handler) {
    dos_state().critical = handler;
}

BreakHandler dos_get_break_handler() {
    return dos_state().on_break;
}
void dos_set_break_handler(BreakHandler handler) {
    dos_state().on_break = handler;
}

bool dos_break_pending() {
    return dos_state().break_pending;
}

void dos_check_break() {
    bios_key_ready(nullptr);
    dos_enter();
}

void dos_raise_break() {
    dos_state().break_pending = true;
}
