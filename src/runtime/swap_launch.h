// Running a command through the command interpreter in the middle of the run, with the installer's
// memory written out meanwhile (to extended memory, expanded memory or a memory file, as the machine
// allows) and brought back afterwards.
#pragma once

#include <cstdint>
#include <string>

// Statuses of swap_launch besides DOS's own errors of the program-execute call.
constexpr uint16_t kLaunchDone = 0, kLaunchNoInterpreter = 6, kLaunchNoRoom = 10, kLaunchWriteFailed = 12,
                   kLaunchNoPlace = 15, kLaunchNameExists = 16;

// places: where a memory file may go, "C:;D:;" (see memory_file.h). memory_kb: what the child needs,
// 0 for all the installer can give. command: the command line. The interpreter is COMSPEC from the
// environment the installer started with ("C:\COMMAND.COM" without one); a launch whose interpreter
// is not on the virtual drives, or whose memory cannot be written out, runs nothing and returns its
// status. The screen's mode, cursor and cursor shape are as before afterwards.
uint16_t swap_launch(const char* places, uint16_t memory_kb, const char* command);

// The exit code of the last program the last launch's command line ran; FFFFh when none ended.
uint16_t launch_exit_code();

// What the interpreter is given after its "/c": the command up to its first carriage return, line
// feeds dropped, at most 123 characters. Empty (the interpreter alone, interactive) when the
// command is.
std::string command_tail(const char* command, bool& interactive);
