// The memory file of a launch: the installer's memory written out to a disk file for the time a
// child runs, when neither extended nor expanded memory has room. The file has no header: it holds
// the memory byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MemoryFile {
    std::string path; // DOS path of the file written
    char drive = 0;   // its drive letter, for the disk prompt
};

// Writes image to a new file in the first place of the list that has room. Places are separated by
// semicolons, each a drive letter with a colon, optionally a directory and a file name ("C:;D:;");
// a place that is a directory (no more than the drive, ending in a backslash, or naming one) gets a
// file named with eight hexadecimal digits from the time of day. Returns 0, or the launch status:
// 10 no place has room, 12 the writing failed (the file is gone again), 15 no usable place, 16 the
// named file exists already.
uint16_t write_memory_file(const char* places, const std::vector<uint8_t>& image, MemoryFile& file);

// Reads the file back in full and deletes it. While it cannot be opened, the disk prompt asks for it;
// Esc at the prompt, or a file that cannot be read in full, is fatal: the message on the console and
// the process ends with the fatal code.
void read_memory_file(const MemoryFile& file, size_t length);
