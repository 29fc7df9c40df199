// The pieces of a PATH-like value: directories (or other values) separated by semicolons. The blocks
// use it on the script's texts, the AUTOEXEC.BAT editor on the values it finds in the file.
#pragma once

#include "records/sysfile_changes.h"

#include <string>

// The characters a piece is made of; anything else around a piece is dropped.
bool is_path_char(int c);

// The next non-empty piece from cursor, which moves past it; false at the end of the text.
bool next_piece(const char*& cursor, std::string& piece);

// A new SetVar (kind and name left to the caller) with one ValueNode per piece of text.
SetVar* build_node_list(const char* text);
