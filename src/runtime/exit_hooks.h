// How the run ends: the exit hooks (run in reverse order of registration), the exit code that
// @RETURNVALUE sets, and exit_program, the one orderly way out.
#pragma once

#include <cstdint>

void add_exit_hook(void (*hook)());
void clear_exit_hooks(); // for tests

// Runs the hooks, then ends the process with the status.
[[noreturn]] void end_process(int status);
// As end_process, with a line written to the standard error stream once the hooks have restored the
// screen and the terminal.
[[noreturn]] void end_process_saying(int status, const char* line);

// The run's exit code (0 unless the script sets it).
uint16_t get_exit_code();
void set_exit_code(uint16_t code);
// The run is ending without a completed installation (damage, no room, an error, Abort at a disk
// question): whoever called the installer must see a failure, so a 0 exit code becomes 1.
void mark_run_failed();

// Closes the decompressor (through the closer the run driver registered) and ends with the exit code.
void set_codec_closer(void (*closer)());
[[noreturn]] void exit_program();
