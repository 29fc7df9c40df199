// A batch file being run: its arguments (%0-%9 and those SHIFT brings in) and the place of its next
// line. The file is opened, read and closed through DOS for each line, as COMMAND.COM does, so that a
// batch file may change while it runs and a missing one is noticed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BatchFile {
    std::string path;              // full DOS path
    std::vector<std::string> args; // args[0] is the name as typed
    size_t shift = 0;              // how many SHIFTs: %0 is args[shift]
    uint32_t offset = 0;           // where the next line starts
    bool echo_before = true;       // the echo state to put back when the outermost batch ends
};

enum class BatchRead { Line, End, Missing };

// The next line (without its CR LF; a Ctrl-Z ends the file), or End, or Missing when the file can no
// longer be opened.
BatchRead batch_read_line(BatchFile& batch, std::string& line);

// Moves to the line after ":label" (matched without regard to case, on its first eight characters, as
// DOS does). False when the file has no such label or cannot be read.
bool batch_goto(BatchFile& batch, const std::string& label);

// %n of the batch file (n 0-9), "" beyond its arguments.
std::string batch_arg(const BatchFile& batch, int n);

// Splits a tail into batch arguments as COMMAND.COM does: blanks, tabs, commas, semicolons and equal
// signs separate; double quotes keep what they hold together (quotes included).
std::vector<std::string> batch_split(const std::string& tail);
