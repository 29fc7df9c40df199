// What the disk block remembers between its items and between disk blocks.
#pragma once

#include "records/declarations.h"

struct DiskBlockState {
    bool in_library;         // between @BeginLib and @EndLib
    FileEntry* library;      // the current library entry
    FileEntry* cursor;       // the entry after which the next one is linked; null at a disk's start
    bool default_label_done; // the first output disk of a removable drive has been made (once per run)
    char* pending_label;     // the label of a dropped entry, for the next output specification
    bool abs_output;         // the current output specification came from @OutAbs
};
extern DiskBlockState disk_state;

// The state of a run that has read no disk block yet.
void reset_disk_state();
