// The multiplex interrupt (2Fh): the installation checks of the CD-ROM extensions, the extended memory
// driver, the network and the resident DOS programs; and the extended memory driver's entry point.
#include "platform/bios/interrupts.h"
#include "platform/machine/machine.h"

#include <cstring>

namespace {

constexpr uint16_t kXmsEntrySegment = 0xC800, kXmsEntryOffset = 0x0010;
constexpr uint16_t kCdDriverSegment = 0xC900; // the CD-ROM device driver's header

const MachineProfile& pc() {
    return machine();
}

// The installation check each resident program answers: AX on entry, and its profile bit.
struct ResidentCheck {
    uint16_t ax;
    uint16_t program;
};
constexpr ResidentCheck kResidentChecks[] = {
    {0xB700, kResAppend},    {0x0600, kResAssign},   {0xAD00, kResDisplaySys}, {0x4800, kResDoskey},
    {0x0800, kResDriverSys}, {0xB000, kResGraftabl}, {0xAD80, kResKeyb},       {0x1400, kResNlsfunc},
    {0x0100, kResPrint},     {0x1000, kResShare},    {0x1B00, kResXma2ems},
};

void cdrom_service(Registers& r) {
    const CdRomProfile& cd = pc().cdrom;
    if (!cd.present) return;
    switch (r.al()) {
    case 0x00:
        r.bx = static_cast<uint16_t>(cd.drives.size());
        r.cx = cd.drives.empty() ? 0 : static_cast<uint16_t>(cd.drives[0] - 'A');
        break;
    case 0x01:
        // Five bytes a drive: its subunit in the driver, then the driver header's far address.
        if (r.buffer)
            for (size_t i = 0; i < cd.drives.size(); ++i) {
                uint8_t* entry = static_cast<uint8_t*>(r.buffer) + i * 5;
                entry[0] = static_cast<uint8_t>(i);
                entry[1] = entry[2] = 0;
                entry[3] = static_cast<uint8_t>(kCdDriverSegment);
                entry[4] = static_cast<uint8_t>(kCdDriverSegment >> 8);
            }
        break;
    case 0x0B:
        // Extensions older than 2.0 do not know the call.
        if (cd.version == 0) break;
        r.bx = 0xADAD;
        r.ax =
            cd.drives.find(static_cast<char>('A' + (r.cx & 0xFF))) != std::string::npos && r.cx < 26 ? 1 : 0;
        break;
    case 0x0C:
        if (cd.version != 0) r.bx = cd.version;
        break;
    case 0x0D:
        if (cd.version != 0 && r.buffer)
            for (size_t i = 0; i < cd.drives.size(); ++i)
                static_cast<uint8_t*>(r.buffer)[i] = static_cast<uint8_t>(cd.drives[i] - 'A');
        break;
    default: break;
    }
}

} // namespace

void multiplex_interrupt(Registers& r) {
    const MachineProfile& m = pc();
    if (r.ah() == 0x15) {
        cdrom_service(r);
        return;
    }
    switch (r.ax) {
    case 0x4300:
        if (m.xms.present) r.set_al(0x80);
        return;
    case 0x4310:
        if (m.xms.present) {
            r.es = kXmsEntrySegment;
            r.bx = kXmsEntryOffset;
        }
        return;
    case 0xB809:
        if (m.network.present) r.ax = static_cast<uint16_t>(m.network.major << 8 | m.network.minor);
        return;
    case 0xBC06:
        if (m.resident & kResEgaSys) {
            r.bx = 0x5456;
            r.cx = static_cast<uint16_t>(m.ega_sys_major << 8 | m.ega_sys_minor);
        }
        return;
    default: break;
    }
    for (const ResidentCheck& check : kResidentChecks)
        if (r.ax == check.ax && (m.resident & check.program)) {
            r.set_al(0xFF);
            return;
        }
}

void xms_call(Registers& r) {
    const XmsProfile& xms = pc().xms;
    if (!xms.present) return;
    switch (r.ah()) {
    case 0x00:
        r.ax = xms.version;
        r.bx = xms.revision;
        r.dx = 1; // the high memory area exists
        break;
    case 0x08:
        r.ax = xms.largest_kb;
        r.dx = xms.free_kb;
        r.set_bl(0);
        break;
    case 0x0E:
        // Handle information: the handle the question names is taken as one of the driver's; BL
        // tells how many remain free.
        r.ax = 1;
        r.bx = xms.free_handles;
        break;
    default:
        r.ax = 0;
        r.set_bl(0x80); // function not implemented
        break;
    }
}
