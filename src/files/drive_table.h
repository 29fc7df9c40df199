// The drive table: one record per drive letter, filled by the scan at start, charged by the compiler
// with what each drive will receive, and checked for room before any file is written.
#pragma once

#include "records/declarations.h"

#include <cstdint>

struct DriveInfo {
    int32_t total;                   // capacity in bytes; -1 when unknown
    uint32_t required;               // bytes the installation will write here
    int32_t free;                    // free bytes as last read; -1 when unknown
    uint32_t overwritten;            // bytes of existing files that will be replaced
    int16_t kind;                    // kDriveUnknown, kDriveFixed or kDriveRemovable
    uint8_t drive_flags;             // kDrive... below
    OutputDisk* output_disks;        // removable drives: the disks it will receive
    OutputDisk* current_output_disk; // the one now in use
};

constexpr int16_t kDriveUnknown = -1; // absent, remote or not known
constexpr int16_t kDriveFixed = 0;
constexpr int16_t kDriveRemovable = 1; // floppy or CD-ROM

constexpr uint8_t kDriveRemote = 0x01, kDriveCdrom = 0x02, kDriveTypeSettled = 0x04, kDrivePresent = 0x08;

// Index 0 for A: to 25 for Z:; any other index is fatal.
DriveInfo& drive_table(int index);
bool drive_is_present(char letter); // either case; false for anything that is not a drive letter

// Fills all 26 records, leaving the current drive as it was.
void scan_drives();

// Capacity or free bytes asked of DOS now, or -1. drive: a letter in either case, or an index below 65.
// A note stands in the question box while DOS is asked; an implausible answer shows the registers and
// asks whether to assume that there is room (N ends the run).
int32_t read_total_space(int drive);
int32_t read_free_space(int drive);
// The user chose to assume room on the drive (index): it then passes any space check.
bool space_assumed(int index);
// While set, failures of the two reads give -1 without any message.
void set_space_quiet(bool quiet);

// -1 when the drive (a letter, or an index 0-25) is not removable; otherwise 0 when the disk in it can
// be read and nonzero when it cannot.
int ckdrive_open(int drive);
