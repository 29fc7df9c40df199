// What a program file found on the drives is, and the host file behind it. Internal to the platform.
#pragma once

#include "platform/dos/dos.h"

#include <string>

enum class ProgramKind {
    Batch,       // a .BAT file: read by the interpreter
    Host,        // an ELF file or a "#!" script: started by the host, directly
    Dos,         // a real DOS program (an MZ header, or a .COM that is no host program): the emulator's
    Interpreter, // COMMAND.COM: the interpreter itself stands in for it, whatever the file holds
};

// The kind of the program file at path (a full DOS path), read through DOS. A host program comes
// with its host file, given the host's execute permission where it may be read, since DOS has none.
// Otherwise the DOS error (recorded as the last one): FileNotFound, PathNotFound, AccessDenied,
// InvalidFormat (an .EXE that is neither).
DosError program_file(const std::string& path, ProgramKind& kind, std::string& host);

// Why a host program did not start from a disk image, for the end of the run ("" when none was
// refused): the host has no file to start there; only real DOS programs run from an image, in the
// emulator.
// what: "C:\GO.EXE was not started".
void image_program_refused(const std::string& what, const std::string& image);
const std::string& image_program_notes();
