// DOS programs as host files: which DOS file a name leads to on the host, and whether the host can
// start it. Internal to the platform.
#pragma once

#include "platform/dos/dos.h"

#include <string>

// The host file of the DOS program at path, ready to start: an ELF file or a "#!" script, given the
// host's execute permission where it may be read, since DOS has none. Otherwise the DOS error
// (recorded as the last one): FileNotFound, PathNotFound, AccessDenied, InvalidFormat.
DosError host_program_file(const char* path, std::string& host);

// Why a program on a disk image did not start, for the end of the run ("" when none was refused):
// such programs need the emulator, which is not handed them yet.
// what: "C:\GO.EXE was not started".
void image_program_refused(const std::string& what, const std::string& image);
const std::string& image_program_notes();

// A text as one word of a POSIX shell's command line: nothing in it is read by the shell.
std::string shell_quoted(const std::string& text);
