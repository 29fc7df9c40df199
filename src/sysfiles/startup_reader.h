// Reading a start-up file line by line, with a reading state of its own (the script reader keeps its
// place for the closing block). Line feeds end lines, carriage returns are dropped, Ctrl-Z or the end
// of the file ends the input. A line is returned whole however long it is: cut in two, its tail would
// become a command of its own at the next boot.
#pragma once

#include "platform/dos/dos.h"

#include <cstdint>
#include <string>

struct StartupReader {
    DosHandle handle = kNoHandle; // none: an empty input
    uint8_t buffer[512];
    uint16_t position = 0, fill = 0;
    bool ended = false;
    unsigned long line = 0; // of the line last returned, from 1
};

// The next line into text; line_end tells whether a line feed ended it. False when the input has ended
// and nothing was gathered. A failed read asks to retry or abort.
bool read_startup_line(StartupReader& reader, std::string& text, bool& line_end);
