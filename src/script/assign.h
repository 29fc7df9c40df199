// The statement @name = value, by the type of the variable, and the wildcard name expansion that the
// copy and rename built-ins use.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"

#include <cstddef>

// Acts when code is an @-name (its text in token_text) and "=" follows; 1 when it assigned.
int assign(DosHandle handle, Project& project, int code);

// The @Dir form of a text: upper case, no drive, one leading and one closing backslash, cut at the
// first blank or ";". A registered copy.
char* normalise_dir(const char* text);
