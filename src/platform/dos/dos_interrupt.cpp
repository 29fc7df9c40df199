// INT 21h in its register form, for the calls a program makes with registers only: facts about DOS,
// the drives, the open handles and the memory chain. Calls that would create, change or run anything
// go through the typed services of dos.h, never through here.
#include "platform/bios/interrupts.h"
#include "platform/bios/low_memory.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/handle_table.h"
#include "platform/machine/machine.h"

#include <cstring>

namespace {

void invalid_function(Registers& r) {
    r.ax = 0x0001;
    r.carry = true;
}

void fail(Registers& r, DosError e) {
    r.ax = static_cast<uint16_t>(e);
    r.carry = true;
}

// 4400h: the device information word of a handle. Devices have bit 7 set (CON also says it is the
// standard input and output, NUL that it is the null device); a file carries its drive and whether it
// was written to.
void device_information(Registers& r) {
    OpenFile* file = handle_get(static_cast<DosHandle>(r.bx));
    if (!file) return fail(r, DosError::InvalidHandle);
    switch (file->device) {
    case DeviceKind::Con: r.dx = 0x80D3; break;
    case DeviceKind::Nul: r.dx = 0x80C4; break;
    case DeviceKind::None: {
        uint16_t remote = 0;
        dos_ioctl_remote(static_cast<uint8_t>(file->drive + 1), remote);
        r.dx = static_cast<uint16_t>((file->drive & 0x3F) | (file->written ? 0 : 0x40) |
                                     ((remote & 0x1000) ? 0x8000 : 0));
        break;
    }
    }
    r.ax = r.dx;
}

void ioctl(Registers& r) {
    uint8_t drive = static_cast<uint8_t>(r.bx);
    DosError e = DosError::InvalidFunction;
    if (r.al() == 0x00) return device_information(r);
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

// 47h: the current directory of drive DL (0 = default) without its drive and first backslash, into
// the caller's 64-byte buffer; AX = 0100h as DOS leaves it.
void current_directory(Registers& r) {
    char path[64];
    DosError e = dos_getcwd(static_cast<uint8_t>(r.dx), path);
    if (e != DosError::None) return fail(r, e);
    if (r.buffer) std::memcpy(r.buffer, path, std::strlen(path) + 1);
    r.ax = 0x0100;
}

// 4Dh: AL the last child's exit code, AH how it ended. DOS hands it out once and clears it.
void return_code(Registers& r) {
    DosState& s = dos_state();
    r.ax = s.return_code;
    s.return_code = 0;
}

// 58h: the strategy is never changed here, so it is DOS's first fit; upper memory is not linked.
void allocation_strategy(Registers& r, DosVersion version) {
    if (r.al() == 0x00)
        r.ax = 0;
    else if (r.al() == 0x02 && version.major >= 5)
        r.set_al(0);
    else
        invalid_function(r);
}

void machine_name(Registers& r) {
    char name[16];
    bool named = dos_machine_name(name);
    if (r.buffer) std::memcpy(r.buffer, name, sizeof name);
    r.cx = named ? static_cast<uint16_t>(0x0100 | machine().network.machine_number) : 0;
    r.carry = false;
}

void flags(Registers& r, DosVersion version) {
    if (r.al() == 0x05 && version.major >= 4)
        r.dx = static_cast<uint16_t>((r.dx & 0xFF00) | dos_boot_drive());
    else if (r.al() == 0x06 && version.major >= 5) {
        r.bx = static_cast<uint16_t>(version.minor << 8 | version.major);
        r.dx = 0; // revision 0, DOS neither in ROM nor in the high memory area
    } else if (r.al() == 0x00)
        r.dx &= 0xFF00; // break checking off
    else
        r.set_al(0xFF);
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
    case 0x33: flags(r, version); break;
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
    case 0x37: // the switch character; setting it is refused
        if (r.al() == 0x00) {
            r.set_al(0);
            r.dx = static_cast<uint16_t>((r.dx & 0xFF00) | '/');
        } else {
            invalid_function(r);
        }
        break;
    case 0x44: ioctl(r); break;
    case 0x47: current_directory(r); break;
    case 0x4D: return_code(r); break;
    case 0x51:
    case 0x62: r.bx = memory_map().psp; break;
    case 0x52:
        r.es = memory_map().lol_segment;
        r.bx = memory_map().lol_offset;
        break;
    case 0x54: r.set_al(dos_get_verify() ? 1 : 0); break;
    case 0x58: allocation_strategy(r, version); break;
    case 0x5E:
        if (r.al() == 0x00)
            machine_name(r);
        else
            invalid_function(r);
        break;
    case 0x66: // the code page of the screen; setting one is refused
        if (r.al() == 0x01) {
            r.bx = 437;
            r.dx = 437;
        } else {
            invalid_function(r);
        }
        break;
    default: invalid_function(r); break;
    }
}
