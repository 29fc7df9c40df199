// The system drive: a read-only drive of the virtual PC's own that holds its command interpreter,
// COMMAND.COM, and nothing else. It is there when COMSPEC names it, on a letter the drive map leaves
// free; it can be reached by path, and only the interpreter's own drive change makes it current (the
// installer is taken back off it), so that no script offers it.
#pragma once

#include <memory>

class Drive;

constexpr char kSystemDriveLetter = 'Z';

// Whether the environment the PC starts with names the system drive's interpreter ("Z:\COMMAND.COM").
bool system_drive_wanted();
std::unique_ptr<Drive> make_system_drive();
