// The run driver: the whole installation run, from the command line to the exit code.
#pragma once

#include "platform/dos/dos.h"

#include <cstdint>

struct Project;

// What the run driver keeps for the whole run.
struct RunState {
    char* program_path;    // the program's own DOS path when it has a drive and a directory; else null
    char* start_directory; // "C:\WORK\": upper case, always ending in a backslash
    Project* project;
    DosHandle script;
    bool low_memory;
    uint8_t banner_attr; // 1Fh, or 0Fh on a monochrome screen
};
extern RunState run_state;

// Never returns: every run leaves through exit_program or one of the error exits.
[[noreturn]] int pakvero_main(int argc, char** argv);

// The program path worth keeping: one with both a drive and a directory part.
bool has_drive_and_directory(const char* path);
