/*
 * Takes the machine's measurements from the BIOS, DOS, CMOS and the probes, and turns each one
 * into a script variable of the project. The create functions go through create(), which picks the
 * field by type; detected() adds the flags of the measured integers. One static MachineFacts, zero
 * until filled, carries what is needed later: keep_dos_version() must run before
 * create_dos_values(), and create_driver_values() before reread_ems_status() can have an effect.
 */
#include "builtins/machine_values.h"

#include "files/cdrom_query.h"
#include "files/drive_table.h"
#include "platform/bios/bios_adapter.h"
#include "platform/dos/dos.h"
#include "platform/bios/interrupts.h"
#include "platform/bios/low_memory.h"
#include "script/variables.h"
#include "ui/screen.h"

namespace {

constexpr uint8_t kRoSim = kVarReadOnly | kVarSimSettable;

MachineFacts& facts() {
    static MachineFacts f;
    return f;
}

// Drive and byte variables keep only the low 8 bits, in char_value; other types take the full
// number in int_value.
Variable* create(Project& project, const char* name, uint16_t type, uint8_t flags, int32_t value) {
    Variable* var = insert_var(project, name, type, flags);
    if (type == kVarDrive || type == kVarByte)
        var->char_value = static_cast<uint8_t>(value);
    else
        var->int_value = value;
    return var;
}

void detected(Project& project, const char* name, int32_t value) {
    create(project, name, kVarInteger, kRoSim, value);
}

Registers call(uint8_t number, uint16_t ax) {
    Registers r;
    r.ax = ax;
    pc_interrupt(number, r);
    return r;
}

// The index written to port 70h selects the cell that port 71h then returns, so the write must
// come first.
uint8_t cmos(uint8_t index) {
    port_out(0x70, index);
    return port_in(0x71);
}

} // namespace

const MachineFacts& machine_facts() {
    return facts();
}

void keep_dos_version() {
    DosVersion version = dos_version();
    facts().dos_major = version.major;
    facts().dos_minor = version.minor;
}

void create_cdrom_values(Project& project) {
    // The major number is in the high byte: 0x020A gives 2 and 10.
    int version = cdrom_query(kCdVersion);
    int total = cdrom_query(kCdDriveCount);
    create(project, "@CDROMMAJOR", kVarInteger, 0, version >> 8);
    create(project, "@CDROMMINOR", kVarInteger, 0, version & 0xFF);
    // The first drive is asked for only when there is one; otherwise the letter stays 0.
    create(project, "@CDROMFIRST", kVarDrive, 0, total > 0 ? cdrom_query(kCdFirstDrive) : 0);
    create(project, "@CDROMTOTAL", kVarInteger, 0, total);
}

void create_port_values(Project& project) {
    int com = 0, lpt = 0;
    for (uint16_t i = 0; i < 4; ++i) {
        // Segment 40h holds four COM port words from offset 0, then four LPT words from offset 8.
        // A zero word means no port, so it is kept in the table but not counted.
        facts().com[i] = mem_read_word(0x40, static_cast<uint16_t>(i * 2));
        facts().lpt[i] = mem_read_word(0x40, static_cast<uint16_t>(8 + i * 2));
        com += facts().com[i] != 0;
        lpt += facts().lpt[i] != 0;
    }
    detected(project, "@COMTOTAL", com);
    detected(project, "@LPTTOTAL", lpt);
}

void create_memory_values(Project& project) {
    // Interrupt 12h answers in KB; widening before the multiplication keeps 640 * 1024 = 655360
    // from being cut to 16 bits.
    int32_t ram = int32_t{call(0x12, 0).ax} * 1024;
    Registers prefix = call(0x21, 0x6200);
    detected(project, "@EXTAVAIL", int32_t{call(0x15, 0x8800).ax} * 1024);
    detected(project, "@EXTTOTAL", (cmos(0x18) * 256 + cmos(0x17)) * 1024);
    detected(project, "@RAMTOTAL", ram);
    // Function 62h gave the program's prefix segment in BX; one paragraph lower is its memory
    // block header. With 640 KB and a prefix at 1000h, 655360 - 4095 * 16 = 589840.
    detected(project, "@RAMAVAIL", ram - (int32_t{prefix.bx} - 1) * 16);
    detected(project, "@NDP", (call(0x11, 0).ax & 0x02) ? 1 : 0);
    detected(project, "@KEYBOARD", probe_keyboard() ? 1 : 0);
    detected(project, "@ANSISYS", probe_ansi() ? 1 : 0);
}

void create_dos_values(Project& project) {
    detected(project, "@OSMAJOR", facts().dos_major);
    detected(project, "@OSMINOR", facts().dos_minor);
}

void create_netbios_value(Project& project) {
    int remote = 0;
    for (int i = 0; i < 26; ++i) {
        const DriveInfo& d = drive_table(i);
        // CD-ROM drives can carry the remote flag too, so they are left out of the count.
        if ((d.drive_flags & kDrivePresent) && (d.drive_flags & kDriveRemote) &&
            !(d.drive_flags & kDriveCdrom))
            ++remote;
    }
    detected(project, "@NETBIOS", remote);
}

void create_driver_values(Project& project) {
    detected(project, "@MACHINEID", mem_read(0xF000, 0xFFFE));
    detected(project, "@CPU", probe_cpu());

    // Kept in the shared facts, unlike the XMS answers, because the status is read again later.
    facts().ems = probe_ems();
    const EmsFacts& ems = facts().ems;
    detected(project, "@EMMMAJOR", ems.version >> 4);
    detected(project, "@EMMMINOR", ems.version & 0x0F);
    // Expanded memory pages are 16 KB each: 256 pages give 4194304 bytes.
    detected(project, "@EMMAVAIL", int32_t{ems.free_pages} * 16384);
    detected(project, "@EMMTOTAL", int32_t{ems.total_pages} * 16384);

    XmsFacts xms = probe_xms();
    detected(project, "@XMSMAJOR", xms.version >> 8);
    detected(project, "@XMSMINOR", xms.version & 0xFF);
    detected(project, "@XMSREVISION", xms.revision);
    detected(project, "@XMSAVAIL", int32_t{xms.largest_kb} * 1024);
    detected(project, "@XMSTOTAL", int32_t{xms.free_kb} * 1024);
    detected(project, "@XMSHANDLES", xms.handles);

    const VideoProbe& video = video_probe();
    detected(project, "@VIDEOMODE", screen().start_mode);
    detected(project, "@VIDEORAM", video.memory_kb);
    detected(project, "@VIDEOGRAPH", video.graphics_mode);
    detected(project, "@VIDEOMONITOR", static_cast<uint8_t>(video.monitor));
    detected(project, "@VIDEOCARD", static_cast<uint8_t>(video.adapter));
}

// The values above stay as measured (a @Simulate block may have set them); only the status the manager
// reports is taken again.
void reread_ems_status() {
    // Version 0 means no manager was found; the status then stays 0 instead of becoming FFh.
    if (facts().ems.version) facts().ems.status = ems_status();
}
