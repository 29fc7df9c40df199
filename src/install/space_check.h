// Room for the installation: the bytes of existing files that will be replaced, and the check, before
// anything is written, that every receiving drive has enough free space.
#pragma once

#include "records/declarations.h"
#include "records/project.h"

#include <cstdint>

// The size of the entry's existing output file, or -1 when there is none (or, with drive an index, when
// the file goes to another drive); the size is added to the overwritten counts.
int32_t check_file(Project& project, FileEntry& entry, int drive);
// Recounts the overwritten bytes of one drive index, or of all drives for -1.
void count_overwritten(Project& project, int drive);
// The first step of the installation: ends the run with the shortage report when a drive lacks room.
void check_space(Project& project);
[[noreturn]] void report_shortage(int drive, uint32_t minimum);
