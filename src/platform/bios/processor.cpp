// The processor's flag-register behaviour and identification, by the profile's processor type.
#include "platform/bios/processor.h"

#include "platform/machine/machine.h"

namespace {

// Bit positions in EFLAGS; both lie above the 16 bits that cpu_flags_after handles.
constexpr uint32_t kAlignmentCheck = 1u << 18, kIdentification = 1u << 21;

// Integer division leaves the generation digit: 486 gives 4, 186 gives 1 and 86 gives 0.
uint16_t family() {
    return machine().cpu / 100;
}

} // namespace

uint16_t cpu_flags_after(uint16_t value) {
    uint16_t f = family();
    if (f <= 1) return static_cast<uint16_t>(value | 0xF002);
    if (f == 2) return static_cast<uint16_t>((value & 0x0FFF) | 0x0002);
    return static_cast<uint16_t>((value & 0x7FFF) | 0x0002);
}

uint32_t cpu_eflags_after(uint32_t value) {
    uint16_t f = family();
    // The low half follows the 16-bit rules, and the mask lets bits 16-21 through before the
    // family tests clear what is too new. On family 4, 0x00240000 comes back as 0x00040002.
    uint32_t flags = (cpu_flags_after(static_cast<uint16_t>(value)) & 0xFFFFu) | (value & 0x003F0000u);
    if (f <= 3) flags &= ~kAlignmentCheck;
    if (f <= 4) flags &= ~kIdentification;
    return flags;
}

uint32_t cpu_identify() {
    if (family() < 5) return 0;
    return static_cast<uint32_t>(family() & 0x0F) << 8;
}
