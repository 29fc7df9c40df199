// Dates: the clock, date texts and file dates.
// Handlers of function-valued built-ins: each reads its own arguments and leaves its result in self.
#pragma once

#include "script/variables.h"

void b_filedate(Project& project, DosHandle handle, Variable& self);   // @FILEDATE
void b_systemdate(Project& project, DosHandle handle, Variable& self); // @SYSTEMDATE
void b_strtodate(Project& project, DosHandle handle, Variable& self);  // @STRTODATE
void b_datetostr(Project& project, DosHandle handle, Variable& self);  // @DATETOSTR
