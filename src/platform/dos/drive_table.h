// The drives of the virtual PC as DOS sees them: letters, current drive, per-drive current directory,
// and the checks every DOS call makes before it touches a disk.
#pragma once

#include "platform/dos/dos_path.h"
#include "platform/dos/dos_state.h"

class Drive;

// Builds the drives, current drive and directories, environment and verify flag from the profile, and
// finds the program's own file.
void drive_table_boot(DosState& state);

// A drive on a disk image read afresh from its file, after another program (the emulator) has written
// the image: nothing the drive had read of it before is trusted. No file may be open on the drive.
void drive_reread_image(uint8_t index);

// The drive with index 0-25 (0 = A:), or null when absent.
Drive* drive_get(uint8_t index);

// Canonicalises path on a present drive (PathNotFound otherwise) and makes the drive ready for the
// access: a drive with no disk raises critical error 2, a write to a protected one critical error 0.
DosError drive_prepare(const char* path, bool wildcards, bool write, DosPath& out, Drive*& drive);

// How a DOS call on a path begins: a pending break is delivered (dos_enter), then drive_prepare.
// The call answers error when it is not None; path and drive are valid only when it is.
struct PathCall {
    DosError error = DosError::None;
    DosPath path;
    Drive* drive = nullptr;
};
PathCall dos_path_call(const char* path, bool wildcards, bool write);

// The readiness check alone, for handles and drive numbers; area is kCritAreaDirectory or kCritAreaData.
DosError drive_ready(uint8_t index, bool write, uint8_t area);

// Tests: change a drive's state while the program runs (a disk put in, a write-protect tab moved).
void drive_set_no_disk(uint8_t index, bool no_disk);
void drive_set_write_protected(uint8_t index, bool on);
