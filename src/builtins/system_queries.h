// The machine as scripts ask for it: drives, ports, resident programs, network, interrupt calls.
// Handlers of function-valued built-ins: each reads its own arguments and leaves its result in self.
#pragma once

#include "script/variables.h"

void b_drivecdrom(Project& project, DosHandle handle, Variable& self);   // @DRIVECDROM
void b_intah(Project& project, DosHandle handle, Variable& self);        // @INTAH
void b_intal(Project& project, DosHandle handle, Variable& self);        // @INTAL
void b_egamajor(Project& project, DosHandle handle, Variable& self);     // @EGAMAJOR
void b_egaminor(Project& project, DosHandle handle, Variable& self);     // @EGAMINOR
void b_dosappend(Project& project, DosHandle handle, Variable& self);    // @DOSAPPEND
void b_dosassign(Project& project, DosHandle handle, Variable& self);    // @DOSASSIGN
void b_displaysys(Project& project, DosHandle handle, Variable& self);   // @DISPLAYSYS
void b_doskey(Project& project, DosHandle handle, Variable& self);       // @DOSKEY
void b_driversys(Project& project, DosHandle handle, Variable& self);    // @DRIVERSYS
void b_graftbl(Project& project, DosHandle handle, Variable& self);      // @GRAFTBL
void b_keybcom(Project& project, DosHandle handle, Variable& self);      // @KEYBCOM
void b_nlsfunc(Project& project, DosHandle handle, Variable& self);      // @NLSFUNC
void b_dosprint(Project& project, DosHandle handle, Variable& self);     // @DOSPRINT
void b_dosshare(Project& project, DosHandle handle, Variable& self);     // @DOSSHARE
void b_dosverify(Project& project, DosHandle handle, Variable& self);    // @DOSVERIFY
void b_xma2ems(Project& project, DosHandle handle, Variable& self);      // @XMA2EMS
void b_lanvendor(Project& project, DosHandle handle, Variable& self);    // @LANVENDOR
void b_lanmajor(Project& project, DosHandle handle, Variable& self);     // @LANMAJOR
void b_lanminor(Project& project, DosHandle handle, Variable& self);     // @LANMINOR
void b_machinenum(Project& project, DosHandle handle, Variable& self);   // @MACHINENUM
void b_machinename(Project& project, DosHandle handle, Variable& self);  // @MACHINENAME
void b_com(Project& project, DosHandle handle, Variable& self);          // @COM
void b_lpt(Project& project, DosHandle handle, Variable& self);          // @LPT
void b_bootdrive(Project& project, DosHandle handle, Variable& self);    // @BOOTDRIVE
void b_mcbsignature(Project& project, DosHandle handle, Variable& self); // @MCBSIGNATURE
void b_removable(Project& project, DosHandle handle, Variable& self);    // @REMOVABLE
void b_disksize(Project& project, DosHandle handle, Variable& self);     // @DISKSIZE
void b_diskfree(Project& project, DosHandle handle, Variable& self);     // @DISKFREE
void b_driveexists(Project& project, DosHandle handle, Variable& self);  // @DRIVEEXISTS
void b_drivesize(Project& project, DosHandle handle, Variable& self);    // @DRIVESIZE
void b_drivefree(Project& project, DosHandle handle, Variable& self);    // @DRIVEFREE
void b_driveremote(Project& project, DosHandle handle, Variable& self);  // @DRIVEREMOTE

// The answers kept from the first reference (resident programs, EGA driver, network) are forgotten: a
// new set of built-ins asks again.
void forget_kept_answers();
