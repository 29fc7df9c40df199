#include "builtins/action_functions.h"

#include "builtins/not_built.h"

void b_textformat(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_backgroundmode(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_rgb(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_assign(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_windowsexit(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_winexit(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_windowsexitexec(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_winexitexec(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_addfont(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_removefont(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_exit(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_localwindow(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_reboot(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_move(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_movecstr(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_moveccstr(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_returnvalue(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_dlgctrlsize(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_flushkeyboard(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_programmanager(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_setini(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_getini(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_winscreencaps(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_winexec(Project&, DosHandle, Variable& self) {
    not_built(self);
}
