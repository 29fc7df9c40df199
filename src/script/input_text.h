// The target of the text and number questions.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"

struct Variable;

// After the blanks at the start of the body (written out): the @-name of a variable of the type, else
// the run stops (what names the kind of variable that was expected).
Variable* named_target(DosHandle handle, Project& project, uint16_t type, const char* what);
