/*
 * Builds the upper-case start directory in a heap buffer that the caller keeps.
 */
#include "driver/start_directory.h"

#include "files/file_ops.h"
#include "runtime/alloc.h"

#include <cctype>
#include <cstring>

namespace {
constexpr uint16_t kStartDirectorySize = 260;
}

char* read_start_directory() {
    char* dir = nullptr;
    EMemCalloc(&dir, 1, kStartDirectorySize, "main");
    // One byte is kept back for the backslash.
    EGetCWD(&dir, dir, kStartDirectorySize - 1, nullptr);
    for (char* p = dir; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    size_t length = std::strlen(dir);
    if (length > 0 && dir[length - 1] != '\\') dir[length] = '\\';
    return dir;
}
