// Host programs started from the virtual PC: directly, never through a host shell, in the host folder
// of the current DOS directory, with the DOS environment (the host's PATH is kept: the DOS one means
// nothing to the host). Internal to the platform.
#pragma once

#include "platform/dos/dos.h"

#include <cstdint>
#include <string>
#include <vector>

struct HostStart {
    std::string file;              // the host file; a name without a slash is looked for on the host's PATH
    std::vector<std::string> args; // argv, its first the program's name
    int input = -1, output = -1;   // host descriptors for standard input and output; -1: the terminal
    int errors = -1;               // the same for standard error
    // A helper of the virtual PC (the emulator) rather than a DOS program: it starts in this host
    // folder with exactly this environment.
    std::string dir;
    std::vector<std::string> env;
    bool terminal_given = false; // the caller has handed the terminal over already
    uint32_t time_limit_ms = 0;  // ended with all it started when it runs longer; 0: no limit
    bool interrupted = false;    // after the start: Ctrl-C at the terminal ended the program
    bool timed_out = false;      // after the start: it was ended at its time limit
};

// Starts the program and waits for it. The terminal is given to it meanwhile; the terminal's quit key
// (Ctrl-\) ends it and all it started, and so does its time limit. Returns its exit code, or 0xFFFF when
// it could not be started, was ended by a signal, the quit key or the time limit, or the current
// directory is on no reachable host folder.
uint16_t host_start(HostStart& start);

// Whether the terminal's quit key came since the last look (and forgets it).
bool host_quit_seen();
void host_quit_watch(bool on); // the quit key is watched from now on, or no longer
void host_quit_raise();        // the quit key came as a key (the terminal front end reads it so)

// Replaces the process with the program file at the DOS path program, as the program-execute call
// with replacement did: it receives name and arguments as its only two arguments, and no interpreter
// reads them. A host program runs as itself; a batch file is run by the interpreter and the process ends
// with it. The caller has run its exit hooks. Returns only when the program cannot be started, with
// the DOS error (also the last error): FileNotFound, PathNotFound, AccessDenied, InvalidFormat (no
// host program), InsufficientMemory.
DosError dos_exec_program(const char* program, const char* name, const char* arguments);
