// The machine profile: every fact of the PC that the virtual PC answers with, from DOS version and
// memory to the drive map. Loaded once at start (machine_start) from the TOML file that PAKVERO_MACHINE
// names, with PAKVERO_DRIVES overriding the drive map; without a file it is the default PC.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum class DriveKind : uint8_t { Fixed, Removable, CdRom, Remote };

struct DriveProfile {
    bool present = false;
    std::string host_dir; // absolute host directory; may be empty only for a drive with no disk
    // A drive on a FAT disk image instead: the image file (absolute) and the partition of a hard-disk
    // image (1-4; 0 = the first FAT partition, or the whole image of a floppy).
    std::string image_file;
    int partition = 0;
    DriveKind kind = DriveKind::Fixed;
    bool no_disk = false;         // every access raises critical error 2 (drive not ready)
    bool write_protected = false; // every write raises critical error 0
    bool read_only = false;       // mapped read-only (the program's own directory when no drive holds it)
    bool system = false;          // the interpreter's own drive: reached by path, never made current
    // One extra root entry: the DOS name under which a host file that is no 8.3 name is seen (the
    // program's own file on its read-only mapping).
    std::string alias_dos, alias_host;
    // Enforced sizes in bytes; -1 = what the host file system reports.
    int64_t capacity = -1;
    int64_t free = -1;
    // Forced answer of the free-space call (AX, BX, CX, DX), for implausible-answer tests.
    bool force_space = false;
    uint16_t space_ax = 0, space_bx = 0, space_cx = 0, space_dx = 0;
};

struct VideoProfile {
    std::string adapter = "vga";   // "vga", "ega", "cga", "mda"
    std::string monitor = "color"; // "color", "enhanced", "mono"
    uint8_t ega_switches = 9;
    uint16_t memory_kb = 256;
    uint8_t start_mode = 3;
    uint8_t bios_state_byte = 0x60; // the EGA/VGA state byte of the BIOS data area
    bool retrace_snow = false;
};

struct XmsProfile {
    bool present = true;
    uint16_t version = 0x0300;  // binary-coded, major in the high byte
    uint16_t revision = 0x0300; // the driver's internal revision (BX of function 00h)
    uint16_t free_kb = 3968;    // total free extended memory (DX of function 08h)
    uint16_t largest_kb = 3968; // largest free block (AX of function 08h)
    uint8_t free_handles = 32;
};

struct EmsProfile {
    bool present = false;
    uint8_t version = 0x40; // binary-coded: 40h = 4.0
    uint16_t total_pages = 0;
    uint16_t free_pages = 0;
};

struct CdRomProfile {
    bool present = false;      // the CD-ROM extensions answer
    uint16_t version = 0x0215; // high byte major, low byte minor (2.21); 0 = they report none
    std::string drives;        // drive letters, in order
};

struct NetworkProfile {
    bool present = false;
    uint8_t major = 1, minor = 0;
    std::string machine_name; // at most 15 characters
    uint8_t machine_number = 0;
    uint8_t check_ah = 0xFF; // AH from interrupt 2Ah function 00h when present (0 and DDh: none seen)
};

// A resident program's image in the memory-control-block chain: text at offset of the memory that
// begins 256 bytes after its program prefix.
struct ResidentImage {
    uint16_t offset = 0;
    std::string text;
};

// What a further software interrupt answers (a mouse driver's INT 33h, say): the AX it leaves for
// the AX it was called with. It wins over what the virtual PC itself would answer.
struct InterruptAnswer {
    uint8_t number = 0;
    uint16_t ax = 0;
    uint16_t answer_ax = 0;
};

// Resident DOS programs that answer their installation checks.
enum ResidentProgram : uint16_t {
    kResAppend = 1 << 0,
    kResAssign = 1 << 1,
    kResDisplaySys = 1 << 2,
    kResDoskey = 1 << 3,
    kResDriverSys = 1 << 4,
    kResGraftabl = 1 << 5,
    kResKeyb = 1 << 6,
    kResNlsfunc = 1 << 7,
    kResPrint = 1 << 8,
    kResShare = 1 << 9,
    kResXma2ems = 1 << 10,
    kResEgaSys = 1 << 11,
};
// The DOS emulator that runs real DOS programs on the same drives; none when program is empty.
struct EmulatorProfile {
    std::string program;           // a name on the host's PATH, or a host path
    std::vector<std::string> args; // its own arguments, before the run's configuration file
    uint32_t time_limit = 0;       // seconds one run may take before it is ended; 0: no limit
};

// Their names as the profile writes them ("APPEND", "EGA.SYS", ...), indexed by bit number.
extern const std::array<const char*, 12> kResidentNames;

struct MachineProfile {
    std::string source; // the profile file, or "" for the built-in default

    // DOS
    uint8_t dos_major = 6, dos_minor = 22;
    uint8_t boot_drive = 'C';
    bool verify = false;
    bool ansi_driver = false;
    std::vector<std::string> environment; // "NAME=value", in order
    uint8_t start_drive = 'C';
    std::string start_dir = "\\"; // DOS directory on the start drive, with leading backslash
    // A clock that stands still at one moment (tests); otherwise the host's local time.
    bool fixed_clock = false;
    uint16_t clock_year = 0;
    uint8_t clock_month = 0, clock_day = 0, clock_hour = 0, clock_minute = 0, clock_second = 0;

    // Memory
    uint16_t conventional_kb = 640;
    uint32_t free_bytes = 614400;     // free conventional memory: the run-time heap's bound
    uint16_t extended_kb = 4096;      // recorded in the CMOS
    uint16_t bios_extended_kb = 4096; // reported by the BIOS (INT 15h, AH = 88h)
    XmsProfile xms;
    EmsProfile ems;

    // Processor, BIOS and devices
    uint16_t cpu = 486; // 86, 186, 286, 386, 486, 586
    bool coprocessor = true;
    bool enhanced_keyboard = true;
    uint8_t model_byte = 0xFC;
    bool can_restart = true; // a jump to the reset entry restarts the PC, which ends the run
    VideoProfile video;
    std::array<uint16_t, 4> com_ports{0x3F8, 0, 0, 0};
    std::array<uint16_t, 4> lpt_ports{0x378, 0, 0, 0};
    CdRomProfile cdrom;
    NetworkProfile network;
    uint16_t resident = 0;                        // ResidentProgram bits
    uint8_t ega_sys_major = 1, ega_sys_minor = 0; // EGA.SYS version, when resident
    std::vector<ResidentImage> resident_images;   // in chain order
    std::vector<InterruptAnswer> interrupts;

    std::array<DriveProfile, 26> drives; // index 0 = A:
    bool write_behind = true;            // new files on fixed drives reach the host behind the program

    EmulatorProfile emulator;
};

// The profile in force (the default PC until a load succeeds).
const MachineProfile& machine();
// The default PC: DOS 6.22, 640 KB with 600 KB free, A: removable with no disk, C: fixed on the host's
// current directory.
MachineProfile machine_default();
bool machine_has_resident(uint16_t program_bit);

// Loading. Each returns false with the message to print ("machine profile FILE:LINE: key KEY: ...");
// nothing changes then. On success the profile is in force and the DOS side restarts from it: drives,
// current drive and directories, environment, verify flag; open handles and searches are dropped.
bool machine_load_from_text(const char* toml, const char* name, std::string& error);
bool machine_load_from_file(const char* path, std::string& error);
bool machine_install(const MachineProfile& profile, std::string& error); // checks the drives first
// PAKVERO_MACHINE (or the default PC), then PAKVERO_DRIVES over its drive map.
bool machine_load_from_environment(std::string& error);
// What the run driver calls first: machine_load_from_environment. On false, print error and exit 2.
bool machine_start(std::string& error);
void machine_reset(); // the default PC again (tests)

// Parses a PAKVERO_DRIVES text ("C=/srv/dos/c,D=/media/cd:cdrom") into drives; false with a message.
bool machine_parse_drive_map(const char* text, std::array<DriveProfile, 26>& drives, std::string& error);
