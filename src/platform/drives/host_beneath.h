// Confinement: every host file a drive touches is opened relative to the drive's root directory in a
// way that cannot leave it, neither by ".." nor by a symbolic link that points outside.
#pragma once

#include <string>
#include <sys/types.h>

// Opens rel ('/'-separated, relative, "" for the root itself) below root_fd. Symbolic links are
// followed only while they stay below the root; absolute links and escapes fail with EXDEV. Returns
// the descriptor, or -1 with errno set. Uses openat2 with RESOLVE_BENEATH where the kernel has it, and a
// checked walk component by component otherwise.
int beneath_open(int root_fd, const std::string& rel, int flags, mode_t mode = 0);

// Removes the file rel below root_fd, its directory reached as beneath_open reaches it: 0, or the errno.
int beneath_unlink(int root_fd, const std::string& rel);

// Tests: take the checked walk even where openat2 exists.
void beneath_force_walk(bool on);
