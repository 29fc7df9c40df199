// The drives of the virtual PC as DOS sees them: letters, current drive, per-drive current directory.
#pragma once

#include "platform/dos_state.h"

// Builds the drives, current drive and directories, environment and verify flag from the profile.
void drive_table_boot(DosState& state);
