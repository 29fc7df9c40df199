// One @File entry of a library: its name, size, groups, options, overwrite rule and output
// alternatives.
#pragma once

#include "platform/dos/dos.h"
#include "records/declarations.h"
#include "records/project.h"

// After @File: the new entry when the file is to be installed, or null when its groups, options or
// output alternatives drop it. The token that ends the entry is pushed back.
FileEntry* get_file(DosHandle handle, Project& project);

// Gives an entry and its names back.
void release_entry(FileEntry*& entry);

// Skips blanks and demands that a name follows (a keyword is none); what reports it is missing.
void demand_name(DosHandle handle, Project& project, const char* what);

// The least capacity, in units of 1024 bytes, an @Out-family keyword asks of its drive; -1 for any
// other code.
int out_threshold(int code);
