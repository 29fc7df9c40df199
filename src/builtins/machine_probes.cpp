#include "builtins/machine_probes.h"

#include "platform/dos/dos.h"
#include "platform/bios/interrupts.h"
#include "platform/bios/low_memory.h"
#include "platform/bios/processor.h"
#include "platform/bios/video.h"

#include <cstring>

namespace {

Registers call(uint8_t number, uint16_t ax, uint16_t bx = 0, uint16_t dx = 0) {
    Registers r;
    r.ax = ax;
    r.bx = bx;
    r.dx = dx;
    pc_interrupt(number, r);
    return r;
}

bool ems_present() {
    Registers vector = call(0x21, 0x3567);
    char name[8];
    for (int i = 0; i < 8; ++i)
        name[i] = static_cast<char>(mem_read(vector.es, static_cast<uint16_t>(0x0A + i)));
    return std::memcmp(name, "EMMXXXX0", 8) == 0;
}

void console_text(const char* text) {
    uint16_t done = 0;
    dos_write(1, text, static_cast<uint16_t>(std::strlen(text)), done);
}

} // namespace

// The BIOS answers function 12h with the shift state only when it is the enhanced one; the insert bit
// is turned over and back to tell a lucky match from an answer.
bool probe_keyboard() {
    uint8_t shift = mem_read(0x40, 0x17);
    if (call(0x16, 0x1200).al() != shift) return false;
    shift ^= 0x80;
    mem_write(0x40, 0x17, shift);
    bool enhanced = call(0x16, 0x1200).al() == shift;
    mem_write(0x40, 0x17, static_cast<uint8_t>(shift ^ 0x80));
    return enhanced;
}

// An ANSI driver moves the cursor to row 5, column 5 (row 4 counted from 0); without one the sequence
// lands on the screen as text and the blanks cover it again.
bool probe_ansi() {
    uint8_t row = 0, col = 0, moved_row = 0, moved_col = 0;
    bios_get_cursor(row, col);
    bios_set_cursor(0, 0);
    console_text("\x1b[5;5f");
    bios_get_cursor(moved_row, moved_col);
    bios_set_cursor(row, col);
    console_text("       ");
    bios_set_cursor(row, col);
    return moved_row == 4;
}

int32_t probe_cpu() {
    if ((cpu_flags_after(0x0FFF) & 0xF000) == 0xF000) return 86;
    if ((cpu_flags_after(0xF000) & 0xF000) == 0) return 286;
    constexpr uint32_t kAlignmentCheck = 1u << 18, kIdentification = 1u << 21;
    uint32_t flags = cpu_eflags_after(0);
    if (((cpu_eflags_after(flags ^ kAlignmentCheck) ^ flags) & kAlignmentCheck) == 0) return 386;
    if (((cpu_eflags_after(flags ^ kIdentification) ^ flags) & kIdentification) == 0) return 486;
    uint32_t family = (cpu_identify() >> 8) & 0x0F;
    return static_cast<int32_t>(family * 100 + 86);
}

EmsFacts probe_ems() {
    EmsFacts facts{};
    if (!ems_present()) return facts;
    Registers status = call(0x67, 0x4000);
    facts.status = status.ah();
    if (status.ah() != 0) return EmsFacts{};
    Registers version = call(0x67, 0x4600);
    if (version.ah() != 0) return EmsFacts{};
    facts.version = version.al();
    if (facts.version >= 0x30) {
        Registers pages = call(0x67, 0x4200);
        if (pages.ah() == 0) {
            facts.total_pages = pages.dx;
            facts.free_pages = pages.bx;
        }
    }
    return facts;
}

uint8_t ems_status() {
    if (!ems_present()) return 0xFF;
    return call(0x67, 0x4000).ah();
}

XmsFacts probe_xms() {
    XmsFacts facts{};
    if (call(0x2F, 0x4300).al() != 0x80) return facts;
    call(0x2F, 0x4310); // the driver's far entry: xms_call stands for it
    Registers r;
    r.ax = 0x0000;
    xms_call(r);
    facts.version = r.ax;
    facts.revision = r.bx;
    r = Registers{};
    r.ax = 0x0800;
    xms_call(r);
    facts.largest_kb = r.ax;
    facts.free_kb = r.dx;
    r = Registers{};
    r.ax = 0x0E00;
    r.dx = 1;
    xms_call(r);
    facts.handles = static_cast<uint8_t>(r.bx);
    return facts;
}
