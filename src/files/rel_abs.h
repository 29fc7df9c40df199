// Relative paths made absolute against a base directory, in place.
#pragma once

#include <cstdint>

// Slashes become backslashes; ".\" and "..\" at the start are resolved against base; a path with a
// drive but no root takes that drive's current directory. At most size - 1 characters are kept.
char* make_rel_abs(char* path, uint16_t size, const char* base);
