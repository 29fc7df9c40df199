// Files, directories, text files read and written a line at a time, and the environment.
// Handlers of function-valued built-ins: each reads its own arguments and leaves its result in self.
#pragma once

#include "script/variables.h"

void b_crcfile(Project& project, DosHandle handle, Variable& self);   // @CRCFILE
void b_filecrc(Project& project, DosHandle handle, Variable& self);   // @FILECRC
void b_write(Project& project, DosHandle handle, Variable& self);     // @WRITE
void b_mkdir(Project& project, DosHandle handle, Variable& self);     // @MKDIR
void b_readln(Project& project, DosHandle handle, Variable& self);    // @READLN
void b_exists(Project& project, DosHandle handle, Variable& self);    // @EXISTS
void b_direxists(Project& project, DosHandle handle, Variable& self); // @DIREXISTS
void b_fileattr(Project& project, DosHandle handle, Variable& self);  // @FILEATTR
void b_chmod(Project& project, DosHandle handle, Variable& self);     // @CHMOD
void b_copy(Project& project, DosHandle handle, Variable& self);      // @COPY
void b_rename(Project& project, DosHandle handle, Variable& self);    // @RENAME
void b_delete(Project& project, DosHandle handle, Variable& self);    // @DELETE
void b_filesize(Project& project, DosHandle handle, Variable& self);  // @FILESIZE
void b_setenv(Project& project, DosHandle handle, Variable& self);    // @SETENV
void b_getenv(Project& project, DosHandle handle, Variable& self);    // @GETENV

// Forgets the files @WRITE and @READLN remember, and @READLN's variable: the state of a new run.
void forget_text_files();
