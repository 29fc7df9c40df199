// Running programs. The host runs them in the host folder of the current DOS directory, with the DOS
// environment of the process. The host's PATH is kept: the DOS one means nothing to the host.
#pragma once

#include "platform/dos/dos.h"

#include <cstdint>

constexpr uint16_t kNoExitCode = 0xFFFF;

// Runs a command line through the profile's command interpreter ("/bin/sh -c" unless the profile
// says otherwise: a POSIX shell and its option for one command). When program names a DOS program
// file, its host file, quoted, goes before command (the rest of the line). Without either the
// interpreter starts alone, interactive. The terminal is given to the program meanwhile; the terminal's quit
// key (Ctrl-\) ends it and all it started. Returns the interpreter's exit code, or kNoExitCode when
// it could not be started, was ended by a signal or by the quit key, or the current directory is on
// no reachable host folder.
uint16_t dos_exec(const char* command, const char* program = nullptr);

// Replaces the process with the program file at the DOS path program, as the program-execute call
// with replacement did: it receives name and arguments as its only two arguments, and no interpreter
// reads them. A DOS program is a host program: an ELF file or a script that starts with "#!"; a file
// without the host's execute permission gets it, since DOS has none. The caller has run its exit
// hooks. Returns only when the program cannot be started, with the DOS error (also the last error):
// FileNotFound, PathNotFound, AccessDenied, InvalidFormat (no host program), InsufficientMemory.
DosError dos_exec_program(const char* program, const char* name, const char* arguments);
