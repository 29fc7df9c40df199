// The BIOS services a program calls with registers (10h, 11h, 12h, 15h, 16h), the network interface's
// installation check (2Ah) and the expanded memory manager (67h).
#include "platform/bios/bios_adapter.h"
#include "platform/bios/interrupts.h"
#include "platform/bios/keyboard.h"
#include "platform/machine/machine.h"
#include "platform/bios/video.h"

namespace {

const MachineProfile& pc() {
    return machine();
}

void video_service(Registers& r) {
    switch (r.ah()) {
    case 0x03: {
        uint8_t row = 0, col = 0;
        bios_get_cursor(row, col);
        r.dx = static_cast<uint16_t>(row << 8 | col);
        r.cx = bios_get_cursor_shape();
        break;
    }
    case 0x0F:
        r.ax = static_cast<uint16_t>(kVideoCols << 8 | bios_get_mode());
        r.bx &= 0x00FF;
        break;
    case 0x12:
        if ((r.bx & 0xFF) == 0x10) {
            uint8_t bh = static_cast<uint8_t>(r.bx >> 8), bl = static_cast<uint8_t>(r.bx);
            uint8_t ch = static_cast<uint8_t>(r.cx >> 8), cl = static_cast<uint8_t>(r.cx);
            bios_ega_info(bh, bl, ch, cl);
            r.bx = static_cast<uint16_t>(bh << 8 | bl);
            r.cx = static_cast<uint16_t>(ch << 8 | cl);
        }
        break;
    case 0x1A:
        // Display combination: only a VGA BIOS knows the call.
        if (r.al() == 0 && pc().video.adapter == "vga") {
            r.set_al(0x1A);
            r.bx = pc().video.monitor == "mono" ? 0x0007 : 0x0008;
        }
        break;
    default: break;
    }
}

// INT 11h: coprocessor (bit 1), start video mode (bits 4-5), floppy drives (bits 0, 6-7), serial ports
// (bits 9-11) and printers (bits 14-15).
uint16_t equipment_word() {
    const MachineProfile& m = pc();
    uint16_t word = 0;
    if (m.coprocessor) word |= 0x0002;
    word |= m.video.adapter == "mda" || m.video.start_mode == 7 ? 0x0030 : 0x0020;
    int floppies = 0;
    for (int i = 0; i < 2; ++i)
        if (m.drives[i].present && m.drives[i].kind == DriveKind::Removable) ++floppies;
    if (floppies) word |= static_cast<uint16_t>(0x0001 | (floppies - 1) << 6);
    int com = 0, lpt = 0;
    for (int i = 0; i < 4; ++i) {
        com += m.com_ports[i] != 0;
        lpt += m.lpt_ports[i] != 0;
    }
    word |= static_cast<uint16_t>(com << 9 | (lpt > 3 ? 3 : lpt) << 14);
    return word;
}

void keyboard_service(Registers& r) {
    uint16_t key = 0;
    switch (r.ah()) {
    case 0x00:
    case 0x10: r.ax = bios_read_key(); break;
    case 0x01:
    case 0x11:
        if (bios_key_ready(&key)) r.ax = key;
        break;
    case 0x02: r.set_al(bios_shift_state()); break;
    case 0x12:
        // The enhanced keyboard BIOS only: the shift state, and no extended shift keys held.
        if (pc().enhanced_keyboard) r.ax = bios_shift_state();
        break;
    default: break;
    }
}

void ems_service(Registers& r) {
    const EmsProfile& ems = pc().ems;
    switch (r.ah()) {
    case 0x40: r.set_ah(0); break;
    case 0x41:
        r.set_ah(0);
        r.bx = 0xE000;
        break; // the page frame
    case 0x42:
        r.set_ah(0);
        r.bx = ems.free_pages;
        r.dx = ems.total_pages;
        break;
    case 0x46: r.ax = ems.version; break;
    default: r.set_ah(0x84); break; // function not defined
    }
}

} // namespace

bool bios_interrupt(uint8_t number, Registers& r) {
    switch (number) {
    case 0x10: video_service(r); return true;
    case 0x11: r.ax = equipment_word(); return true;
    case 0x12: r.ax = pc().conventional_kb; return true;
    case 0x15:
        if (r.ah() == 0x88) {
            r.ax = pc().bios_extended_kb;
            r.carry = false;
        } else {
            r.set_ah(0x86);
            r.carry = true;
        }
        return true;
    case 0x16: keyboard_service(r); return true;
    case 0x2A:
        if (r.ah() == 0x00) r.set_ah(pc().network.present ? pc().network.check_ah : 0);
        return true;
    case 0x67:
        if (!pc().ems.present) return false;
        ems_service(r);
        return true;
    default: return false;
    }
}
