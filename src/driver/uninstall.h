// Undoing an installation from its run record (--uninstall LOG): through the same drives, so nothing
// outside them is touched.
#pragma once

// Removes each file the record lists whose size and CRC still match (keeping, and naming, those changed
// since), the directories it made once they are empty, and puts back AUTOEXEC.BAT and CONFIG.SYS from
// the backups it made while they are still as it wrote them. With dry_run it only says what it would do.
// The exit status: 0 when everything was undone, 1 otherwise (also for a record of another drive map,
// which is refused before anything is touched), 2 when the record cannot be read.
int uninstall_from_record(const char* log_path, bool dry_run);
