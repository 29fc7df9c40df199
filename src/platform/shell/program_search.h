// Finding a program file on the virtual drives, as the run-time library and the command interpreter
// do: the name as written, and for a bare name (no drive, no directory) each directory of PATH.
#pragma once

#include <string>

// The DOS path of the file to run, or "" with FileNotFound recorded as the last DOS error. With
// with_extensions, as the interpreter searches: a name without an extension is tried with .COM, .EXE
// and .BAT in each place, and one with another extension is no program. The run-time library's call
// takes the name as it stands.
std::string find_program(const std::string& name, bool with_extensions);
