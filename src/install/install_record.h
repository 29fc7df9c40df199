// The installation's lines in the record of the run (PAKVERO_LOG): each file that arrived, each one
// passed over.
#pragma once

#include "records/declarations.h"

// A file written, dated and checked: its DOS and host paths, size, CRC and date.
void record_written(const FileEntry& entry, const char* path);
// A directory made on the way to a file.
void record_directory(const char* path);
// A file not written: why, in the program's words (the overwrite rule's keyword, ...).
void record_skipped(const char* path, const char* reason);
