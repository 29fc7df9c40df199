// Texts and numbers.
// Handlers of function-valued built-ins: each reads its own arguments and leaves its result in self.
#pragma once

#include "script/variables.h"

void b_strupr(Project& project, DosHandle handle, Variable& self);     // @STRUPR
void b_strlwr(Project& project, DosHandle handle, Variable& self);     // @STRLWR
void b_eval(Project& project, DosHandle handle, Variable& self);       // @EVAL
void b_scriptline(Project& project, DosHandle handle, Variable& self); // @SCRIPTLINE
void b_min(Project& project, DosHandle handle, Variable& self);        // @MIN
void b_max(Project& project, DosHandle handle, Variable& self);        // @MAX
void b_strlen(Project& project, DosHandle handle, Variable& self);     // @STRLEN
void b_strhead(Project& project, DosHandle handle, Variable& self);    // @STRHEAD
void b_strtail(Project& project, DosHandle handle, Variable& self);    // @STRTAIL
void b_strmid(Project& project, DosHandle handle, Variable& self);     // @STRMID
void b_strdel(Project& project, DosHandle handle, Variable& self);     // @STRDEL
void b_strindex(Project& project, DosHandle handle, Variable& self);   // @STRINDEX
void b_strfind(Project& project, DosHandle handle, Variable& self);    // @STRFIND
void b_strrfind(Project& project, DosHandle handle, Variable& self);   // @STRRFIND
void b_strtoken(Project& project, DosHandle handle, Variable& self);   // @STRTOKEN
void b_strtoint(Project& project, DosHandle handle, Variable& self);   // @STRTOINT
