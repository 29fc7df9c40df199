// A restart of the PC from the program: on the virtual PC it ends the run, as the real reset ended the
// program that jumped to it.
#pragma once

// The exit status of a run that restarted the PC.
constexpr int kRestartStatus = 4;

// Writes the warm-boot flag (warm: 1234h, a restart without the memory test; otherwise 0, a cold one) and
// jumps to the reset entry. On a PC that restarts, the exit hooks restore the screen, the kind of restart
// is written to the standard error stream and the process ends with kRestartStatus; the decompressor is
// not closed. Returns only when the PC did not restart.
void restart_machine(bool warm);
