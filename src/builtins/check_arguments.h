// How a check of the script reads a built-in's arguments without running it.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"
#include "script/variables.h"

// The handler itself reads the arguments, in every call form, by count and type as in a run; the call
// ends once they are read, before the built-in does anything with them.
void read_arguments_for_check(Project& project, DosHandle handle, Variable& builtin);
