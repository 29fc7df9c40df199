// The one record of the installation being run. The run driver allocates it zero-filled (tag "main")
// before anything that needs it; every phase reads and writes the fields it owns. Never copied, never
// freed before the process ends.
#pragma once

#include <cstdint>

struct Variable;
struct SysFileChanges;
struct DiskDef;
struct OptionRange;

// Bits of Project::flags.
constexpr uint16_t kProjectVerify = 0x0002; // @Verify: read every installed file back and check its CRC
constexpr uint16_t kProjectTerse = 0x0004;  // @Terse: the short "Installing Files" display

struct Project {
    Variable* name_var;     // @NAME; the variable table owns the record
    Variable* version_var;  // @VERSION
    Variable* indrive_var;  // @INDRIVE: the drive the script was read from
    Variable* outdrive_var; // @OUTDRIVE: the default target drive
    uint16_t flags;
    uint32_t required_bytes;          // from @Requires; while non-zero, file sizes are not charged
    OptionRange* option_ranges;       // the options currently set
    SysFileChanges* autoexec_changes; // null without @SetAutoexec; its editor nulls it when done
    SysFileChanges* config_changes;   // null without @SetConfig; likewise
    Variable* subdir_var;             // @SUBDIR: always starts and ends with a backslash
    char* group_letters;              // at most 26 upper-case letters; null when none is selected
    DiskDef* disks;                   // the disk definitions in script order
};

// The run's Project, for the handlers that are not given it. Set by the run driver.
inline Project* the_project = nullptr;
