// INT 21h in its register form, for the calls a program makes with registers only: facts about DOS,
// the drives and the memory chain. Calls that would create, change or run anything go through the
// typed services of dos.h, never through here.
#include "platform/dos/dos.h"
#include "platform/bios/interrupts.h"
#include "platform/bios/low_memory.h"
#include "platform/machine/machine.h"

#include <cstring>

namespace {

void invalid_function(Registers& r) {
    r.ax = 0x0001;
    r.carry = true;
}

void ioctl(Registers& r) {
    uint8_t drive = static_cast<uint8_t>(r.bx);
    DosError e = DosError::InvalidFunction;
    if (r.al() == 0x08) {
        bool fixed = false;
        e = dos_ioctl_removable(drive, fixed);
        if (e == DosError::None) r.ax = fixed ? 1 : 0;
    } else if (r.al() == 0x09) {
        uint16_t attr = 0;
        e = dos_ioctl_remote(drive, attr);
        if (e == DosError::None) r.dx = attr;
    }
    r.carry = e != DosError::None;
    if (r.carry) r.ax = static_cast<uint16_t>(e);
}

void machine_name(Registers& r) {
    char name[16];
    bool named = dos_machine_name(name);
    if (r.buffer) std::memcpy(r.buffer, name, sizeof name);
    r.cx = named ? static_cast<uint16_t>(0x0100 | machine().network.machine_number) : 0;
    r.carry = false;
}

} // namespace

void dos_interrupt(Registers& r) {
    DosVersion version = dos_version();
    r.carry = false;
    switch (r.ah()) {
    case 0x19: r.set_al(dos_get_drive()); break;
    case 0x2A: {
        DosDateTime now = dos_get_date_time();
        r.cx = now.year;
        r.dx = static_cast<uint16_t>(now.month << 8 | now.day);
        r.set_al(now.weekday);
        break;
    }
    case 0x2C: {
        DosDateTime now = dos_get_date_time();
        r.cx = static_cast<uint16_t>(now.hour << 8 | now.minute);
        r.dx = static_cast<uint16_t>(now.second << 8 | now.hundredths);
        break;
    }
    case 0x30:
        r.ax = static_cast<uint16_t>(version.minor << 8 | version.major);
        r.bx = 0;
        r.cx = 0;
        break;
    case 0x33:
        if (r.al() == 0x05 && version.major >= 4)
            r.dx = static_cast<uint16_t>((r.dx & 0xFF00) | dos_boot_drive());
        else if (r.al() == 0x00)
            r.dx &= 0xFF00; // break checking off
        else
            r.set_al(0xFF);
        break;
    case 0x35: {
        uint16_t at = static_cast<uint16_t>(r.al() * 4);
        r.bx = mem_read_word(0, at);
        r.es = mem_read_word(0, static_cast<uint16_t>(at + 2));
        break;
    }
    case 0x36: {
        DosFreeSpace space = dos_get_free_space(static_cast<uint8_t>(r.dx));
        r.ax = space.sectors_per_cluster;
        r.bx = space.available_clusters;
        r.cx = space.bytes_per_sector;
        r.dx = space.total_clusters;
        break;
    }
    case 0x44: ioctl(r); break;
    case 0x52:
        r.es = memory_map().lol_segment;
        r.bx = memory_map().lol_offset;
        break;
    case 0x54: r.set_al(dos_get_verify() ? 1 : 0); break;
    case 0x5E:
        if (r.al() == 0x00)
            machine_name(r);
        else
            invalid_function(r);
        break;
    case 0x62: r.bx = memory_map().psp; break;
    default: invalid_function(r); break;
    }
}
