// A test hook: the virtual PC fails one of its file operations on request, so that tests can see what
// a full disk, a bad sector or a pulled plug does to the program at every step of its work. Nothing in
// the installer arms it; the machine profile has no key for it.
#pragma once

#include "platform/dos/dos.h"

#include <cstdint>

// The operations that are counted: creating, writing, renaming (replacing too), deleting and committing
// files.
// Counting starts at 1 with the first operation after arming. The nth fails with error; with sticky
// every later one fails too, as on a drive that has died. n = 0 disarms.
void dos_fault_arm(uint32_t n, DosError error = DosError::AccessDenied, bool sticky = false);
// The operations counted since arming (also while disarmed, for a test's first dry run).
uint32_t dos_fault_count();

// For the DOS calls: counts one operation; the error it must fail with, or DosError::None.
DosError dos_fault_next();
