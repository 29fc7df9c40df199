// The target name a wildcard pattern gives for a found file, as the copy and rename built-ins form it.
#pragma once

#include <cstddef>

constexpr size_t kExpandWildSize = 150;

// name holds a file name (its directory part, if any, is dropped); it is replaced by the pattern's
// directory part followed by the pattern applied to the name: "*" takes the name's characters up to
// its first ".", "?" one character. The result is cut to name_size - 1 characters and to the work
// buffer's 149. Returns name.
char* expand_wild(const char* pattern, char* name, size_t name_size);
