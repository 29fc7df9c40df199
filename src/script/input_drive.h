// The disk-type question for an output drive whose kind the drive table does not know yet.
#pragma once

#include "records/project.h"

// letter: A to Z. Nothing happens when the kind is known; @ASSUMEHARDDISK answers it without asking;
// otherwise the user chooses "Hard Disk" or "Floppy Disk" (Esc ends the run).
void ask_disk_type(Project& project, char letter);
