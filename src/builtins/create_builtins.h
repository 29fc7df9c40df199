// The built-in variables: every name a script may use without declaring it, created once before the
// script is opened.
#pragma once

#include "records/project.h"

// start_drive and start_dir become @STARTUPDRIVE and @STARTUPDIR (for C:\WORK\ the letter C and the
// text \WORK\). Also prepares the script reader and scans the drives.
void create_builtins(Project& project, char start_drive, const char* start_dir);
