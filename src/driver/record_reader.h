// Reading back the run record's lines (runtime/run_record.h): each a flat JSON object of texts, numbers
// and truth values.
#pragma once

#include <map>
#include <string>

// The fields of one line, strings without their quotes and escapes undone (\udcXX gives back the byte
// XX); numbers and truth values as written. False when the line is not such an object.
bool read_record_line(const std::string& line, std::map<std::string, std::string>& fields);

// A DOS text back from the record's UTF-8: code page 437 again; false when a character has no byte there.
bool record_dos_text(const std::string& utf8, std::string& dos);
