/*
 * Answers script queries about drives, ports, resident programs and the network. A handler
 * typically reads its arguments from the script, gets the answer from an interrupt, the drive
 * table or the start-up facts, and stores it in self. Answers about resident programs, the EGA
 * driver and the network are asked for once and tracked in one static record, which
 * forget_kept_answers() clears. Handlers still read their optional empty brackets when the answer
 * is already known, so the script position moves on the same way each time.
 */
#include "builtins/system_queries.h"

#include "builtins/builtin_args.h"
#include "builtins/machine_values.h"
#include "files/drive_table.h"
#include "platform/dos/dos.h"
#include "platform/bios/interrupts.h"
#include "platform/bios/low_memory.h"
#include "runtime/alloc.h"
#include "script/arguments.h"
#include "script/input_drive.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "ui/reports.h"

#include <cstring>

namespace {

Registers call(uint8_t number, uint16_t ax, void* buffer = nullptr) {
    Registers r;
    r.ax = ax;
    r.buffer = buffer;
    pc_interrupt(number, r);
    return r;
}

// (n drive): the letter's character code, either case.
int drive_argument(Project& project, DosHandle handle, const Variable& self) {
    int32_t n = 0;
    get_args(project, handle, {arg_long(n)});
    // Lower case is folded by the ASCII distance: 'c' is 99, and 99 - 32 = 67 is 'C'.
    if (n >= 'a' && n <= 'z') n -= 32;
    if (n < 'A' || n > 'Z') syntax_expected("A drive letter between A and Z in %s", self.name);
    return n;
}

// Takes an upper-case letter code that is already checked, since it indexes the table without a
// test of its own. Null means the drive is not present.
const DriveInfo* present_drive(int letter) {
    const DriveInfo& d = drive_table(letter - 'A');
    return (d.drive_flags & kDrivePresent) ? &d : nullptr;
}

// (n port 1-4): the address from the start-up copy of the BIOS port table.
uint16_t port_argument(Project& project, DosHandle handle, const Variable& self, const uint16_t* table) {
    int32_t n = 0;
    get_args(project, handle, {arg_long(n)});
    // The range test guards the table index below: ports 1 to 4 become entries 0 to 3.
    if (n < 1 || n > 4) syntax_unexpected("Parameter to %s() out of range", self.name);
    return table[n - 1];
}

// The resident-program checks, in the order of their handlers; each is asked once.
enum Resident {
    // These values index both kCheckAx and resident_asked, so a new check needs its AX word at the
    // same position in the table, and kResidentChecks must stay last to give the size.
    kAppend,
    kAssign,
    kDisplaySys,
    kDoskey,
    kDriverSys,
    kGraftabl,
    kKeyb,
    kNlsfunc,
    kPrint,
    kShare,
    kVerify,
    kXma2ems,
    kResidentChecks
};
// AX values for the multiplex interrupt 2Fh. The 0 belongs to kVerify, which resident_check()
// answers through DOS before it reaches this table.
constexpr uint16_t kCheckAx[kResidentChecks] = {0xB700, 0x0600, 0xAD00, 0x4800, 0x0800, 0xB000,
                                                0xAD80, 0x1400, 0x0100, 0x1000, 0,      0x1B00};

// All zero means nothing asked yet, and zero is also the answer when a driver or network is
// absent. The name has room for 16 characters and the terminator.
struct OnceAnswers {
    bool resident_asked[kResidentChecks];
    bool ega_asked;
    uint8_t ega_major, ega_minor;
    bool network_asked;
    int32_t vendor, major, minor, number;
    char name[17];
};

OnceAnswers& once() {
    static OnceAnswers answers{};
    return answers;
}

void resident_check(Project& project, DosHandle handle, Variable& self, Resident which) {
    get_optional_empty_args(project, handle);
    // The result itself is not in the record: it remains in self.int_value from the first
    // reference. A new variable therefore needs the flags cleared first, or it would never receive
    // an answer.
    if (once().resident_asked[which]) return;
    once().resident_asked[which] = true;
    if (which == kVerify) {
        // Function 54h returns the DOS verify flag in AL, 1 when it is on.
        self.int_value = call(0x21, 0x5400).al() == 1;
        return;
    }
    uint8_t al = call(0x2F, kCheckAx[which]).al();
    // For DOSKEY any nonzero AL counts as installed; the others must answer exactly FFh, so an AL
    // of 1 gives 0.
    self.int_value = which == kDoskey ? al != 0 : al == 0xFF;
}

const OnceAnswers& ega_driver() {
    OnceAnswers& a = once();
    if (!a.ega_asked) {
        // Set before the call, so an absent driver is not asked again either.
        a.ega_asked = true;
        Registers r = call(0x2F, 0xBC06);
        // CX is taken as a version only when BX comes back with this signature; CX = 0102h then
        // gives major 1 and minor 2.
        if (r.bx == 0x5456) {
            a.ega_major = static_cast<uint8_t>(r.cx >> 8);
            a.ega_minor = static_cast<uint8_t>(r.cx);
        }
    }
    return a;
}

// Fills the network answers in stages, and each early return leaves the later fields at zero. A
// network without a usable machine name still reports vendor and version, with number 0 and an
// empty name.
const OnceAnswers& network() {
    OnceAnswers& a = once();
    if (a.network_asked) return a;
    a.network_asked = true;
    uint8_t check = call(0x2A, 0x0000).ah();
    // Either value is taken as no network, so all the answers stay 0.
    if (check == 0 || check == 0xDD) return a;
    a.vendor = 3;
    Registers version = call(0x2F, 0xB809);
    a.major = version.ah();
    a.minor = version.al();
    // Zero-filled, so that strlen() finds an end when the call writes nothing.
    char name[17] = {};
    Registers named = call(0x21, 0x5E00, name);
    size_t length = std::strlen(name);
    // CH is 0 when no machine name is defined. The length limit keeps the copy below, terminator
    // included, within the 17 bytes of the record.
    if (named.cx >> 8 == 0 || length == 0 || length > 16) return a;
    a.number = named.cx & 0xFF;
    std::memcpy(a.name, name, length + 1);
    return a;
}

// Each reference issues the interrupt anew, so reading AH and AL through the two handlers runs it
// twice. The number is cut to 8 bits. AX is ah * 256 + al cut to 16 bits: 53 and 33 give 13601,
// which is 3521h, and an al above 255 carries into the high half.
int32_t interrupt_call(Project& project, DosHandle handle, bool high) {
    uint16_t number = 0, ah = 0, al = 0;
    get_args(project, handle, {arg_word(number), arg_word(ah), arg_word(al)});
    Registers r;
    r.ax = static_cast<uint16_t>(ah * 256 + al);
    pc_interrupt(static_cast<uint8_t>(number), r);
    return high ? r.ah() : r.al();
}

// The owner's image begins 256 bytes after its prefix; the last block ("Z") is the running program's.
bool chain_holds(uint16_t offset, const char* text) {
    // Function 52h returns the DOS list of lists in ES:BX; the word just before it is the segment
    // of the first memory block.
    Registers lol = call(0x21, 0x5200);
    uint16_t block = mem_read_word(lol.es, static_cast<uint16_t>(lol.bx - 2));
    size_t length = std::strlen(text);
    // Only blocks marked 'M' are searched; any other mark ends the walk, and the guard stops it
    // after 4096 blocks.
    for (int guard = 0; guard < 0x1000 && mem_read(block, 0) == 'M'; ++guard) {
        // The word at offset 1 is the owner's prefix segment, and 10h paragraphs are the 256 bytes
        // of the prefix.
        uint16_t image = static_cast<uint16_t>(mem_read_word(block, 1) + 0x10);
        size_t i = 0;
        while (i < length &&
               mem_read(image, static_cast<uint16_t>(offset + i)) == static_cast<uint8_t>(text[i]))
            ++i;
        // An empty text matches at the first 'M' block, since no byte has to be compared.
        if (i == length) return true;
        // The word at offset 3 is the block's size in paragraphs without its header, hence the 1:
        // a block at 0800h of size 20h is followed by one at 0821h. A sum that wraps past FFFFh
        // comes out lower and is caught by the next test.
        uint16_t next = static_cast<uint16_t>(block + mem_read_word(block, 3) + 1);
        if (next <= block) break; // a chain that runs back on itself ends here
        block = next;
    }
    return false;
}

} // namespace

void forget_kept_answers() {
    // Needed whenever the variables are made anew, because resident_check() skips a check whose
    // flag is still set.
    once() = OnceAnswers{};
}

void b_drivecdrom(Project& project, DosHandle handle, Variable& self) {
    int letter = drive_argument(project, handle, self);
    // Tests only the CD-ROM flag, so a letter without it gives 0, whether or not the drive is
    // present.
    self.int_value = (drive_table(letter - 'A').drive_flags & kDriveCdrom) ? 1 : 0;
}

void b_intah(Project& project, DosHandle handle, Variable& self) {
    self.int_value = interrupt_call(project, handle, true);
}
void b_intal(Project& project, DosHandle handle, Variable& self) {
    self.int_value = interrupt_call(project, handle, false);
}

void b_egamajor(Project& project, DosHandle handle, Variable& self) {
    get_optional_empty_args(project, handle);
    // Whichever of the two version handlers comes first makes the call; the other reads the kept
    // answer.
    self.int_value = ega_driver().ega_major;
}
void b_egaminor(Project& project, DosHandle handle, Variable& self) {
    get_optional_empty_args(project, handle);
    self.int_value = ega_driver().ega_minor;
}

void b_dosappend(Project& project, DosHandle handle, Variable& self) {
    resident_check(project, handle, self, kAppend);
}
void b_dosassign(Project& project, DosHandle handle, Variable& self) {
    resident_check(project, handle, self, kAssign);
}
void b_displaysys(Project& project, DosHandle handle, Variable& self) {
    resident_check(project, handle, self, kDisplaySys);
}
void b_doskey(Project& project, DosHandle handle, Variable& self) {
    resident_check(project, handle, self, kDoskey);
}
void b_driversys(Project& project, DosHandle handle, Variable& self) {
    resident_check(project, handle, self, kDriverSys);
}
void b_graftbl(Project& project, DosHandle handle, Variable& self) {
    resident_check(project, handle, self, kGraftabl);
}
void b_keybcom(Project& project, DosHandle handle, Variable& self) {
    resident_check(project, handle, self, kKeyb);
}
void b_nlsfunc(Project& project, DosHandle handle, Variable& self) {
    resident_check(project, handle, self, kNlsfunc);
}
void b_dosprint(Project& project, DosHandle handle, Variable& self) {
    resident_check(project, handle, self, kPrint);
}
void b_dosshare(Project& project, DosHandle handle, Variable& self) {
    resident_check(project, handle, self, kShare);
}
void b_dosverify(Project& project, DosHandle handle, Variable& self) {
    resident_check(project, handle, self, kVerify);
}
void b_xma2ems(Project& project, DosHandle handle, Variable& self) {
    resident_check(project, handle, self, kXma2ems);
}

void b_lanvendor(Project& project, DosHandle handle, Variable& self) {
    get_optional_empty_args(project, handle);
    // The first of the five network handlers to run does all the asking for the others.
    self.int_value = network().vendor;
}
void b_lanmajor(Project& project, DosHandle handle, Variable& self) {
    get_optional_empty_args(project, handle);
    self.int_value = network().major;
}
void b_lanminor(Project& project, DosHandle handle, Variable& self) {
    get_optional_empty_args(project, handle);
    self.int_value = network().minor;
}
void b_machinenum(Project& project, DosHandle handle, Variable& self) {
    get_optional_empty_args(project, handle);
    self.int_value = network().number;
}
void b_machinename(Project& project, DosHandle handle, Variable& self) {
    get_optional_empty_args(project, handle);
    set_var_text(self, network().name);
}

void b_com(Project& project, DosHandle handle, Variable& self) {
    // A port the BIOS did not list gives 0. The table is the copy made by create_port_values(), so
    // later changes to the BIOS area do not show here.
    self.int_value = port_argument(project, handle, self, machine_facts().com);
}
void b_lpt(Project& project, DosHandle handle, Variable& self) {
    self.int_value = port_argument(project, handle, self, machine_facts().lpt);
}

// Asked once; the record then keeps the letter as a plain value.
void b_bootdrive(Project& project, DosHandle, Variable& self) {
    int letter = 0;
    // From DOS 4 on, function 3305h gives the boot drive in DL with 1 for A, so 3 becomes 64 + 3 =
    // 67, 'C'. Earlier versions fall back to the drive in COMSPEC, then to the output drive
    // variable; if neither helps, the value is 0.
    if (machine_facts().dos_major >= 4) {
        letter = 64 + (call(0x21, 0x3305).dx & 0xFF);
    } else if (const char* comspec = dos_getenv("COMSPEC"); comspec && comspec[0] && comspec[1] == ':') {
        letter = to_upper(static_cast<unsigned char>(comspec[0]));
    } else if (project.outdrive_var) {
        letter = project.outdrive_var->char_value;
    }
    self.char_value = static_cast<uint8_t>(letter);
    self.flags &= static_cast<uint8_t>(~kVarFunction);
}

void b_mcbsignature(Project& project, DosHandle handle, Variable& self) {
    int32_t offset = 0;
    char* text = nullptr;
    get_args(project, handle, {arg_long(offset), arg_text(text)});
    // The offset is cut to 16 bits, as it is used within a segment. Without a text the chain is
    // not walked and the answer is 0.
    self.int_value = text && chain_holds(static_cast<uint16_t>(offset), text) ? 1 : 0;
    if (text) EMemFree(&text);
}

void b_removable(Project& project, DosHandle handle, Variable& self) {
    int32_t n = project.outdrive_var ? project.outdrive_var->char_value : 0;
    // The bracketed drive is optional; without it, n keeps the letter of the output drive, or 0,
    // which the test below rejects.
    if (skip_white(handle) == '(') get_args(project, handle, {arg_optional(), arg_long(n)});
    if (n >= 'a' && n <= 'z') n -= 32;
    // The range tests must come first, since present_drive() would otherwise index outside the
    // drive table.
    if (n < 'A' || n > 'Z' || !present_drive(n))
        script_error("Reference to unavailable drive %c: by @Removable", n > ' ' && n < 127 ? char(n) : '?');
    DriveInfo& d = drive_table(n - 'A');
    // The user is asked only while the kind is unknown. d refers to the table entry itself, so the
    // kind is read from there after the question.
    if (d.kind == kDriveUnknown) ask_disk_type(project, static_cast<char>(n));
    self.int_value = d.kind;
}

void b_disksize(Project& project, DosHandle handle, Variable& self) {
    // Calls for the space at each reference, whereas b_drivesize() returns the total already held
    // in the drive table.
    self.int_value = read_total_space(letter_argument(project, handle, self));
}
void b_diskfree(Project& project, DosHandle handle, Variable& self) {
    self.int_value = read_free_space(letter_argument(project, handle, self));
}

void b_driveexists(Project& project, DosHandle handle, Variable& self) {
    self.int_value = present_drive(drive_argument(project, handle, self)) ? 1 : 0;
}
void b_drivesize(Project& project, DosHandle handle, Variable& self) {
    const DriveInfo* d = present_drive(drive_argument(project, handle, self));
    // -1 marks an absent drive, which keeps it apart from a drive whose total is 0.
    self.int_value = d ? d->total : -1;
}
void b_drivefree(Project& project, DosHandle handle, Variable& self) {
    const DriveInfo* d = present_drive(drive_argument(project, handle, self));
    self.int_value = d ? d->free : -1;
}
void b_driveremote(Project& project, DosHandle handle, Variable& self) {
    const DriveInfo* d = present_drive(drive_argument(project, handle, self));
    // Three answers: -1 for no such drive, 1 for remote, 0 for local.
    self.int_value = !d ? -1 : (d->drive_flags & kDriveRemote) ? 1 : 0;
}
