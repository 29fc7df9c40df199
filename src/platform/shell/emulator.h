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
    bool terminal_given = false;          // the caller has handed the terminal over already
    // Where the command line redirected them: the program's standard input from these bytes, its
    // standard output brought back in the result.
    bool input_given = false;
    std::string input;
    bool output_wanted = false;
};

struct EmulatorResult {
    bool started = false; // the emulator ran the program to its end
    int exit_code = -1;   // the program's ERRORLEVEL when started
    std::string message;  // why it did not start or end, in the program's words
    std::string output;   // what it wrote to standard output, when the request wanted it
};

// Whether the profile names an emulator.
bool emulator_configured();

// The request for the program at a full DOS path with its tail, from DOS as it stands: the
// environment with every change, the current drive and its directory.
EmulatorRequest emulator_request(const std::string& program, const std::string& tail);

// Runs the program in the emulator, every drive of the drive map mounted under its own letter, and
// waits for it. The terminal is handed over and taken back unless the request says it is given
// already; the terminal's quit key (Ctrl-\) ends the emulator and all it started.
EmulatorResult emulator_run(const EmulatorRequest& request);

// The message of the last run that did not start or end, once ("" when there is none): for a caller
// that shows it after the DOS error of a failed start.
std::string emulator_take_message();
