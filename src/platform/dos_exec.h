// Running programs, as the program-execute call did through the command interpreter. The host runs
// them: through the profile's command interpreter ("/bin/sh -c" unless the profile says otherwise), in
// the host folder of the current DOS directory, with the DOS environment of the process. The host's
// PATH is kept: the DOS one means nothing to the host's interpreter.
#pragma once

#include <cstdint>

constexpr uint16_t kNoExitCode = 0xFFFF;

// Runs command and returns its exit code, or kNoExitCode when the program could not be started, was
// ended by a signal, or the current directory is on no reachable host folder. The terminal is given
// to the program meanwhile.
uint16_t dos_exec(const char* command);

// Replaces the process with command (the caller has already run its exit hooks). Returns only when
// the program cannot be started.
void dos_exec_replace(const char* command);
