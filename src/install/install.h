// The installation phase: after the space check, every member of every library goes onto its output
// drive in script order. Stored members move through the copy buffer, compressed ones are expanded
// straight into their output files; each output file gets the member's date and time and, when asked,
// is read back and its CRC compared.
#pragma once

#include "platform/dos/dos.h"
#include "records/declarations.h"
#include "records/project.h"

#include <cstdint>

// The whole phase.
void install(Project& project);

// The input the phase reads: the combined file's handle (shared with the script reader, which leaves it
// open) and the position of the first library record, where the script ended; 0 when the handle
// already stands there. The phase closes the handle once the library has been read.
void set_install_input(DosHandle handle, uint32_t library_start);
// The handle the phase reads now: kNoHandle once it has closed it.
DosHandle install_input();

// A library entry: indexes it and gives the input handle. A stored member: reads it into the copy buffer,
// writing pending files out when the buffer runs full. With three nulls it only gives the input handle.
DosHandle copy_file(Project* project, DiskDef* disk, FileEntry* entry);

// Writes out the pending copies from first: 1 when all were completed (or nothing was to be written), 0
// when it stopped at one that is not complete yet. The caller then empties the list.
int flushram(Project& project, FileEntry* first);

// Expands one compressed member whose input handle stands at its data.
void expand(Project& project, DiskDef* disk, FileEntry& entry, DosHandle input);

// The output handle positioned for writing, or -1 when the file is to be skipped.
DosHandle s_open_out(Project& project, FileEntry& entry);

// Makes every missing directory of path on drive (a letter, or an index below 26).
void mkpath(Project& project, int drive, const char* path);

// Reads size bytes from the handle, compares their CRC with the member's and asks whether to skip a
// damaged file.
void check_file_crc(Project& project, FileEntry& entry, DosHandle handle, int output_side, const char* path);

// The one-line progress display; a null format releases its line buffer.
void display_copy_progress(Project& project, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Forgets the phase's state (the allocator has released its blocks), for a run that starts afresh.
void install_forget();
