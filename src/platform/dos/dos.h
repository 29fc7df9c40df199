// The DOS services of the virtual PC: what the installer asked of INT 21h, in DOS's own terms.
// Paths are DOS paths ("C:\DIR\FILE.EXT", '/' accepted as '\'); handles are 16-bit with -1 for none;
// drive numbers are 0 = default, 1 = A: where DOS counts that way, and 0 = A: where DOS does (noted).
#pragma once

#include <cstddef>
#include <cstdint>

enum class DosError : uint16_t {
    None = 0,
    InvalidFunction = 1,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    InsufficientMemory = 8,
    InvalidBlock = 9,
    InvalidFormat = 11,
    InvalidAccessCode = 12,
    InvalidData = 13,
    InvalidDrive = 15,
    RemoveCurrentDir = 16,
    NotSameDevice = 17,
    NoMoreFiles = 18,
    InsufficientDiskSpace = 39, // the extended code; a short write on a full disk reports no error
    FileExists = 80,
    CannotMakeDir = 82,
    FailedCritical = 83,
    InvalidParameter = 87,
};

using DosHandle = int16_t;
constexpr DosHandle kNoHandle = -1;

// Attribute byte.
constexpr uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04, kAttrVolume = 0x08,
                  kAttrDirectory = 0x10, kAttrArchive = 0x20;

// Access modes of open (low bits of AL).
constexpr uint8_t kOpenRead = 0, kOpenWrite = 1, kOpenReadWrite = 2;

// Seek origins.
constexpr uint8_t kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2;

// The 43-byte find record (disk transfer area of find first/next).
#pragma pack(push, 1)
struct DosFindRecord {
    uint8_t reserved[21]; // search state kept between calls
    uint8_t attr;
    uint16_t time;
    uint16_t date;
    uint32_t size;
    char name[13];
};
#pragma pack(pop)
static_assert(sizeof(DosFindRecord) == 43);

// Handles (3Ch, 5Bh, 3Dh, 3Eh, 3Fh, 40h, 42h, 68h).
DosError dos_create(const char* path, uint8_t attr, DosHandle& handle);     // truncates an existing file
DosError dos_create_new(const char* path, uint8_t attr, DosHandle& handle); // FileExists if present
DosError dos_open(const char* path, uint8_t mode, DosHandle& handle);
DosError dos_close(DosHandle handle);
DosError dos_read(DosHandle handle, void* buffer, uint16_t count, uint16_t& done);
DosError dos_write(DosHandle handle, const void* buffer, uint16_t count, uint16_t& done);
DosError dos_seek(DosHandle handle, int32_t offset, uint8_t origin, uint32_t& position);
DosError dos_commit(DosHandle handle);

// Names (41h, 56h, 4300h/4301h, 5700h/5701h, 60h).
DosError dos_delete(const char* path);
DosError dos_rename(const char* from, const char* to);
// The virtual PC's own service, with no DOS function behind it: dos_rename, except that an existing file
// under to is replaced in the same step, so that to names the old file or the new one at every moment.
// A directory or a read-only file under to is refused (AccessDenied), as deleting it would be.
DosError dos_replace(const char* from, const char* to);
DosError dos_get_attr(const char* path, uint8_t& attr);
DosError dos_set_attr(const char* path, uint8_t attr);
DosError dos_get_ftime(DosHandle handle, uint16_t& date, uint16_t& time);
DosError dos_set_ftime(DosHandle handle, uint16_t date, uint16_t time);
// The date and time a file given these keeps on the host: a local time that the clock skips (the hour
// summer time leaves out) becomes the one the host's clock names it, 02:30 becoming 03:30.
void dos_stamp_kept(uint16_t& date, uint16_t& time);
// The full name DOS gives a path ("C:\DIR\NAME.EXT"), whether or not it exists: two paths name the same
// entry when their full names are equal.
DosError dos_truename(const char* path, char out[128]);

// Directories (39h, 3Ah, 3Bh, 47h). dos_getcwd: drive 0 = default, 1 = A:; the path comes without
// drive and leading backslash, as DOS gives it (at most 64 bytes with the NUL).
DosError dos_mkdir(const char* path);
DosError dos_rmdir(const char* path);
DosError dos_chdir(const char* path);
DosError dos_getcwd(uint8_t drive, char out[64]);

// Drives (19h, 0Eh: 0 = A:). Selecting an absent drive leaves the current one; the result is the
// number of drive letters (LASTDRIVE).
uint8_t dos_get_drive();
uint8_t dos_select_drive(uint8_t drive);

// Find first / find next (4Eh, 4Fh) with DOS wildcards; NoMoreFiles (18) at the end.
DosError dos_find_first(const char* pattern, uint8_t attrs, DosFindRecord& record);
DosError dos_find_next(DosFindRecord& record);

// Free space (36h) in its register form; drive 0 = default, 1 = A:. sectors_per_cluster is FFFFh for
// an invalid drive. No figure exceeds what the registers can carry.
struct DosFreeSpace {
    uint16_t sectors_per_cluster; // AX
    uint16_t available_clusters;  // BX
    uint16_t bytes_per_sector;    // CX
    uint16_t total_clusters;      // DX
};
DosFreeSpace dos_get_free_space(uint8_t drive);

// IOCTL 4408h (removable: false = removable, as AX = 0) and 4409h (DX; bit 12 set = remote).
DosError dos_ioctl_removable(uint8_t drive, bool& fixed);
DosError dos_ioctl_remote(uint8_t drive, uint16_t& device_attr);

// System facts (30h, 2Eh/54h, 3305h, 5E00h).
struct DosVersion {
    uint8_t major, minor;
};
DosVersion dos_version();
bool dos_get_verify();
void dos_set_verify(bool on);
uint8_t dos_boot_drive(); // 1 = A:
bool dos_machine_name(char out[16]);

// Date and time of day (2Ah, 2Ch), local time.
struct DosDateTime {
    uint16_t year;
    uint8_t month, day, weekday; // weekday 0 = Sunday
    uint8_t hour, minute, second, hundredths;
};
DosDateTime dos_get_date_time();

// The process: its environment (name=value strings) and its own path as a DOS path.
const char* dos_getenv(const char* name);
int dos_putenv(const char* entry); // 0 on success, -1 when refused
size_t dos_env_count();
const char* dos_env_entry(size_t index);
const char* dos_program_path();
// The host file that the program opens as its own image from the next boot on (null: the running
// executable). Fuzz targets and tests run a combined file in-process this way.
void dos_set_program_image(const char* host_file);

// Memory blocks (48h, 49h) in paragraphs over the machine's free conventional memory.
DosError dos_alloc_paragraphs(uint16_t paragraphs, uint16_t& segment, uint16_t& largest);
DosError dos_free_segment(uint16_t segment);

// The error code of the last failed DOS call, as the run-time library keeps it (0 when none).
uint16_t dos_last_error();
void dos_set_last_error(uint16_t code);

// The INT 24h stand-in: called with the status word (low byte drive, 0 = A:, high byte the DOS status
// bits, bit 7 for a non-disk error), the critical error code (0-12) and the device header (may be null).
// Answers: 0 ignore, 1 retry, 2 abort, 3 fail; "fail" makes the DOS call return 83.
using CriticalHandler = uint8_t (*)(uint16_t status_word, uint16_t error_code, const void* device_header);
CriticalHandler dos_get_critical_handler();
void dos_set_critical_handler(CriticalHandler handler);

// The INT 23h stand-in: a break signal is delivered at the program's next DOS call.
using BreakHandler = void (*)();
BreakHandler dos_get_break_handler();
void dos_set_break_handler(BreakHandler handler);
void dos_raise_break(); // from the front end (Ctrl-C at the terminal)
bool dos_break_pending();
// What DOS does at its character calls: pending input is looked at, and a break found there (or raised
// before) goes to the handler now. The script runner calls it at every statement.
void dos_check_break();
