#include "builtins/file_functions.h"

#include "builtins/not_built.h"

void b_crcfile(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_filecrc(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_write(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_mkdir(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_readln(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_exists(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_direxists(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_fileattr(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_chmod(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_copy(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_rename(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_delete(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_filesize(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_setenv(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_getenv(Project&, DosHandle, Variable& self) {
    not_built(self);
}
