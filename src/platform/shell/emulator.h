// Real DOS programs handed to an emulator that sees the same drives: the request the interpreter and
// the launcher make, and what comes back. Internal to the platform.
#pragma once

#include <string>
#include <vector>

struct EmulatorRequest {
    std::string program;                  // full DOS path, "C:\\SETUP\\SOUND.EXE"
    std::string tail;                     // the command tail as DOS passes it
    std::vector<std::string> environment; // "NAME=value", in order
    char drive = 'C';                     // current drive letter
    std::string directory;                // current directory of that drive, "\\DIR"
};

struct EmulatorResult {
    bool started = false; // the emulator ran the program to its end
    int exit_code = -1;   // the program's ERRORLEVEL when started
    std::string message;  // why it did not start, in the program's words
};

// Whether the profile names an emulator.
bool emulator_configured();

// Runs the program in the emulator and waits for it; the terminal is handed over and taken back.
EmulatorResult emulator_run(const EmulatorRequest& request);
