// The CD-ROM extensions as the multiplex interrupt reports them: whether they are loaded, how many
// drive letters they serve and the first, their version, and whether a drive is one of theirs.
#pragma once

enum CdRomQuestion { kCdPresent, kCdDriveCount, kCdFirstDrive, kCdVersion, kCdIsCdRom };

// drive (for kCdIsCdRom): a letter in either case, or an index below 65. Every question answers 0
// without the extensions; kCdFirstDrive answers a letter, kCdVersion major << 8 | minor (0100h from
// extensions too old to report one).
int cdrom_query(CdRomQuestion question, int drive = 0);
