// The command interpreter's one state record: what COMMAND.COM keeps between the lines it runs (echo,
// ERRORLEVEL, the batch files in progress, where the current command's input and output go).
// Internal to the interpreter.
#pragma once

#include "platform/dos/dos.h"
#include "platform/shell/batch_file.h"
#include "platform/shell/shell.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How many batch files and interpreters may run inside one another: each takes memory on DOS, and a
// batch file that calls itself must end with DOS's message rather than exhaust the host.
constexpr size_t kMaxNesting = 100;

struct Shell {
    bool echo = true;
    uint16_t errorlevel = 0;          // the last program's exit code, for IF ERRORLEVEL
    uint16_t last_code = kNoExitCode; // what the caller gets: the code of the last program that ended
    std::vector<BatchFile> batches;   // innermost last; CALL adds one, a plain batch name replaces it
    bool exit = false;                // EXIT, or a break-out: no more lines
    bool abort = false;               // Abort at a critical error: the batch files end
    bool host_console = false;        // console output goes to the host's own output (after the installer)
    DosHandle in = 0, out = 1;        // the current command's standard input and output
    size_t outer_levels = 0;          // batch files and interpreters of those that started this one
};

// The terminal's quit key (Ctrl-\) came: everything the interpreter runs ends at once.
bool shell_quit_pending();
// The quit key waiting as a key (Ctrl-\ where the terminal is read raw): taken, and the quit raised.
bool shell_quit_key();
// A break (Ctrl-C, Ctrl-Break) came since the last look; forgets it.
bool shell_take_break();
