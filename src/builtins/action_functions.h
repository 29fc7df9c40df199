// Actions on the run and the screen, and the names kept for graphical systems (no effect here).
// Handlers of function-valued built-ins: each reads its own arguments and leaves its result in self.
#pragma once

#include "script/variables.h"

void b_textformat(Project& project, DosHandle handle, Variable& self);      // @TEXTFORMAT
void b_backgroundmode(Project& project, DosHandle handle, Variable& self);  // @BACKGROUNDMODE
void b_rgb(Project& project, DosHandle handle, Variable& self);             // @RGB
void b_assign(Project& project, DosHandle handle, Variable& self);          // @ASSIGN
void b_windowsexit(Project& project, DosHandle handle, Variable& self);     // @WINDOWSEXIT
void b_winexit(Project& project, DosHandle handle, Variable& self);         // @WINEXIT
void b_windowsexitexec(Project& project, DosHandle handle, Variable& self); // @WINDOWSEXITEXEC
void b_winexitexec(Project& project, DosHandle handle, Variable& self);     // @WINEXITEXEC
void b_addfont(Project& project, DosHandle handle, Variable& self);         // @ADDFONT
void b_removefont(Project& project, DosHandle handle, Variable& self);      // @REMOVEFONT
void b_exit(Project& project, DosHandle handle, Variable& self);            // @EXIT
void b_localwindow(Project& project, DosHandle handle, Variable& self);     // @LOCALWINDOW
void b_reboot(Project& project, DosHandle handle, Variable& self);          // @REBOOT
void b_move(Project& project, DosHandle handle, Variable& self);            // @MOVE
void b_movecstr(Project& project, DosHandle handle, Variable& self);        // @MOVECSTR
void b_moveccstr(Project& project, DosHandle handle, Variable& self);       // @MOVECCSTR
void b_returnvalue(Project& project, DosHandle handle, Variable& self);     // @RETURNVALUE
void b_dlgctrlsize(Project& project, DosHandle handle, Variable& self);     // @DLGCTRLSIZE
void b_flushkeyboard(Project& project, DosHandle handle, Variable& self);   // @FLUSHKEYBOARD
void b_programmanager(Project& project, DosHandle handle, Variable& self);  // @PROGRAMMANAGER
void b_setini(Project& project, DosHandle handle, Variable& self);          // @SETINI
void b_getini(Project& project, DosHandle handle, Variable& self);          // @GETINI
void b_winscreencaps(Project& project, DosHandle handle, Variable& self);   // @WINSCREENCAPS
void b_winexec(Project& project, DosHandle handle, Variable& self);         // @WINEXEC
