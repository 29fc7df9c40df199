// Output targets of file entries: the target path, its drive, and the labelled output disks of
// removable drives.
#pragma once

#include "platform/dos/dos.h"
#include "records/declarations.h"
#include "records/project.h"

// The drive letter a selected entry is written to: its own when out_name is a full path outside the
// project directory, else the @OUTDRIVE letter.
char entry_drive(const Project& project, const FileEntry& entry);
// REQUIRES_HARDDISK is set: every output drive counts as a hard disk and no output disks are used.
bool requires_hard_disk();
// The drive (index) counts as a fixed disk for charging and labels.
bool drive_is_fixed(int index);

// Reads the text after an @Out-family keyword into the entry's out_name, disk_label and absolute flag.
void parse_out(DosHandle handle, Project& project, FileEntry& entry);
// Attaches the entry to an output disk of the removable drive (index): disk, when given, becomes the
// drive's current one (or the one of the same label already known); without one the drive's first
// disk is made when it has none yet.
void process_label(FileEntry& entry, int index, OutputDisk* disk);

// Asks the disk type of a drive (index) at most once per run.
void settle_disk_type(Project& project, int index);
