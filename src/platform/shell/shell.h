// The virtual PC's command interpreter, COMMAND.COM of its system drive: internal commands, batch
// files, redirection and pipes, all through the virtual PC's DOS services, and external programs
// found on the drives (host programs started directly, real DOS programs handed to the emulator).
// No command line ever reaches a host shell.
#pragma once

#include <cstdint>
#include <string>

constexpr uint16_t kNoExitCode = 0xFFFF;

// COMMAND /C line: runs the line (as the caller cut it) and the batch files it starts. Returns the
// exit code of the last program that ended, kNoExitCode when none did (only internal commands ran, the
// program could not start, or the terminal's quit key ended the run).
uint16_t shell_command(const char* line);

// COMMAND alone: the prompt, on the console, until EXIT (or the end of the input). kNoExitCode unless a
// program ended.
uint16_t shell_interactive();

// A batch file that takes the installer's place: run with %0 the name and %1... from the arguments,
// its output on the host's own, and the process ends with its ERRORLEVEL.
[[noreturn]] void shell_replace_with_batch(const char* path, const char* name, const std::string& arguments);
