// The drives of a dry run: each one behind an overlay (drives/overlay_drive.h) whose changes live in a
// private host folder outside every drive, removed at the end. What the drives held before stays
// readable, for the plan to tell what the run would change.
#pragma once

#include <cstdint>
#include <string>

// Puts every drive but the interpreter's own behind an overlay; false with the reason when no private
// folder outside every drive can be made. Call it once the profile has made the drives.
bool dry_run_drives_start(std::string& error);
// Removes the private folder; the drives read as they are from then on.
void dry_run_drives_end();
// Whether the drive with index 0-25 is behind an overlay.
bool dry_run_drive(uint8_t index);
// The bytes the run's changes add to the drive (negative when they free some), and its free space as
// it is.
int64_t dry_run_added(uint8_t index);
uint64_t dry_run_real_free(uint8_t index);
// The file that a DOS path names as it is on the real drive; false when there is none.
bool dry_run_original(const char* dos_path, std::string& data);
