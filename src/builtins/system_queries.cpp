#include "builtins/system_queries.h"

#include "builtins/not_built.h"

void b_drivecdrom(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_intah(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_intal(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_egamajor(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_egaminor(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_dosappend(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_dosassign(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_displaysys(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_doskey(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_driversys(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_graftbl(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_keybcom(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_nlsfunc(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_dosprint(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_dosshare(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_dosverify(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_xma2ems(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_lanvendor(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_lanmajor(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_lanminor(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_machinenum(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_machinename(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_com(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_lpt(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_bootdrive(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_mcbsignature(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_removable(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_disksize(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_diskfree(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_driveexists(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_drivesize(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_drivefree(Project&, DosHandle, Variable& self) {
    not_built(self);
}
void b_driveremote(Project&, DosHandle, Variable& self) {
    not_built(self);
}
