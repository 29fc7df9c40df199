// Ending the process. Tests may trap the end instead, to look at what the program left behind.
#pragma once

#include <string>

struct HostExit {
    int status;
};

// Runs no hooks: those belong to the run-time (runtime/exit_hooks.h). Flushes the standard streams and
// ends the process, or throws HostExit when the trap is set.
[[noreturn]] void host_exit(int status);
void set_exit_trap(bool throw_instead);
// What runs on every way out, also where the run-time's hooks are passed by (the key script running
// out): before the record's last line, once. A dry run removes its overlays' folder and shows its plan.
void host_set_last_words(void (*last)());
// A line for the standard error stream at the end of the run, once the screen is the terminal's again:
// what the user saw only on a screen that was put back over it. The same line is kept once.
void host_note_at_exit(const std::string& line);
// From a handler of SIGTERM, SIGHUP or SIGQUIT, before the signal ends the process: the files already
// closed reach the disk (two seconds at most), and the record ends saying the run was stopped.
void host_stopped(int sig);
