// Restarting the DOS side from the machine profile in force (called by the profile loaders).
#pragma once

// Drops every open handle and search, takes drives, current drive and directories, environment and
// verify flag from the profile, clears the last error, the handlers and a pending break.
void dos_boot();

// Whether the current directory the boot chose exists on its drive.
bool dos_start_directory_exists();
