// DOS devices met through file names: CON, NUL, AUX, PRN, COM1-COM4, LPT1-LPT3 and CLOCK$, with any
// extension, in any directory that exists. They are never host files: NUL reads as empty and swallows
// writes, the others are refused.
#pragma once

#include "platform/dos/dos_path.h"

class Drive;

// Whether a canonical path names a device: a device name whose directory exists. (So "IF EXIST
// DIR\NUL" tells whether DIR exists, as batch files rely on.)
bool dos_device_path(const DosPath& path, Drive& drive);

// NUL is the one device the program may open.
bool dos_is_nul(const DosPath& path);
