// The two start-up file editors, run after the installation when the script recorded changes. Each
// applies its record to the boot drive's file and then detaches the record from the Project.
#pragma once

#include "records/project.h"

void edit_autoexec(Project& project);
void edit_config(Project& project);
