// The rules of DOS file names that the virtual PC and the publisher's tools share: which characters a
// name may hold, and whether a text is a NAME.EXT that DOS accepts, with the broken rule in words.
#pragma once

#include <string>

// A character DOS accepts in a file name (upper case already applied); wildcards are not.
bool dos_name_char(unsigned char c);

// NAME or NAME.EXT with a base of 1 to 8 and an extension of up to 3 characters, each one that
// dos_name_char accepts.
bool dos_file_name(const std::string& s);

// The rule of DOS names that s breaks, in words; empty for a valid name.
std::string dos_name_fault(const std::string& s);

// s in upper case (ASCII letters only, as DOS folds names).
std::string dos_upper(std::string s);
