// The reader side of a library: a walk over its records from the handle's position to the end of the
// file, matching each record by name to the member entries the script declared and filling them in.
#pragma once

#include "platform/dos/dos.h"
#include "records/declarations.h"
#include "records/project.h"

// Gives the first member entry again, or the new first one when wildcard members were made in front of
// it. library: the library entry's name; input: the current input's name.
FileEntry* read_lib(Project& project, FileEntry* first, DosHandle handle, const char* library,
                    const char* input);

// A library entry: indexes it and stores a changed first member. A member entry: seeks to its data.
DosHandle open_in(Project& project, DiskDef* disk, FileEntry* entry, DosHandle handle);
