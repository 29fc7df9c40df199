// How a check of the script reads a built-in's arguments without running it.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"
#include "script/variables.h"

// The call forms beside a parenthesised list (a bare text, a bare command, the letter form) are read
// as the handler would read them; every other built-in's list is skipped.
void read_arguments_for_check(Project& project, DosHandle handle, const Variable& builtin);
