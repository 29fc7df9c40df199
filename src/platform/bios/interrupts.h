// The register-level services of the virtual PC: software interrupts called with the general registers
// in and out, and the far entry point of the extended memory driver. Each answers from the machine
// profile as the BIOS, DOS, the multiplex interrupt and the memory drivers of that PC would.
#pragma once

#include <cstdint>

struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
    bool carry = false;
    // The caller's own buffer where a call fills one (DS:DX or ES:BX); without it such a call writes
    // nothing, whatever the segment registers say.
    void* buffer = nullptr;

    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    uint8_t al() const { return static_cast<uint8_t>(ax); }
    void set_ah(uint8_t v) { ax = static_cast<uint16_t>(v << 8 | (ax & 0xFF)); }
    void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
    void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
};

// INT n. A call nobody answers returns with the registers as they were (the vector points to an
// IRET); DOS functions that would change files, memory or the running program through a raw call
// answer "invalid function" (carry, AX = 1), so a script's interrupt call cannot act on the machine.
void pc_interrupt(uint8_t number, Registers& r);

// The entry point that INT 2Fh, AX = 4310h returns: functions 00h (version), 08h (free memory) and 0Eh
// (handle information).
void xms_call(Registers& r);

// The parts of pc_interrupt, one per service family (internal to the platform).
bool bios_interrupt(uint8_t number, Registers& r); // false: nothing answers that interrupt
void dos_interrupt(Registers& r);
void multiplex_interrupt(Registers& r);
