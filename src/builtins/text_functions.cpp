#include "builtins/text_functions.h"

#include "builtins/not_built.h"

void b_strupr(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_strlwr(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_eval(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_scriptline(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_min(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_max(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_strlen(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_filedate(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_systemdate(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_strtodate(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_datetostr(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_strhead(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_strtail(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_strmid(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_strdel(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_strindex(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_strfind(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_strrfind(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_strtoken(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_strtoint(Project&, DosHandle, Variable& self) {
    not_built(self);
}
