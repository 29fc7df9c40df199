// The machine's detected values: measured once while the built-ins are created, each stored in a
// read-only variable that @Simulate blocks may set; and what the queries keep of them (DOS version,
// port tables, the expanded memory manager's facts).
#pragma once

#include "builtins/machine_probes.h"
#include "records/project.h"

#include <cstdint>

struct MachineFacts {
    uint8_t dos_major, dos_minor; // as DOS reported them at start
    uint16_t com[4], lpt[4];      // the BIOS data area's port tables
    EmsFacts ems;
};
const MachineFacts& machine_facts();

void keep_dos_version();
void create_cdrom_values(Project& project);  // @CDROMMAJOR, @CDROMMINOR, @CDROMFIRST, @CDROMTOTAL
void create_port_values(Project& project);   // copies the port tables; @COMTOTAL, @LPTTOTAL
void create_memory_values(Project& project); // @EXTAVAIL ... @ANSISYS
void create_dos_values(Project& project);    // @OSMAJOR, @OSMINOR
void create_netbios_value(Project& project); // @NETBIOS, from the drive table
void create_driver_values(Project& project); // @MACHINEID, @CPU, @EMMMAJOR ... @XMSHANDLES, the video values

// Before every operand of an expression: the expanded memory manager's status is read again.
void reread_ems_status();
