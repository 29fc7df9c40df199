// A started program and everything it started in turn, for ending a hung one. Internal to the
// platform.
#pragma once

#include <sys/types.h>

// Stops pid and its descendants (as /proc lists them), then kills them all.
void kill_process_tree(pid_t pid);
