// Library headers read from a DOS handle, with the reports of a damaged library.
#pragma once

#include "codec/library_record.h"
#include "platform/dos/dos.h"

#include <cstdint>

// Reads one header from the handle and leaves it at the member's data. 0 when a valid header was read
// (out filled), 1 otherwise (out cleared but for type and header_length when they were read). With a
// caption every failure is reported; without one only an unknown record type is.
int h_read(DosHandle handle, LibraryRecord& out, const char* caption);

// The same checks on 41 bytes already read, silently (the reader of a whole buffer reads a header that
// fails them again with h_read, for its messages): 0 and out filled when they hold a valid header.
int h_parse(const uint8_t* raw, LibraryRecord& out);

// Shows a report of h_read: its lines (null for an empty one), then waits for Esc. The run shows them in
// the error box; until one is set they go to standard error.
using LibraryReport = void (*)(const char* const* lines, int count);
void h_read_set_report(LibraryReport report);

// Forgets h_read's buffer (the allocator has released it), for a run that starts afresh.
void h_read_forget();
