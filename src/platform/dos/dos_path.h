// The one canonicaliser of DOS paths: drive letter, '/' as '\', upper case, "." and ".." (which stop at
// the root), 8.3 components cut as DOS cuts them. It touches no disk: whether a path exists, and so
// whether a failure is "path not found" or "file not found", is decided by the drive that looks it up.
#pragma once

#include "platform/dos/dos.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct DosPath {
    uint8_t drive = 0; // 0 = A:
    std::string path;  // "\" or "\DIR\NAME.EXT"

    bool is_root() const { return path.size() == 1; }
    std::string parent() const; // "\" for a name in the root
    std::string name() const;   // the last component, "" for the root
    std::string text() const;   // "C:\DIR\NAME.EXT"
};

// DOS keeps current directories of at most 63 characters after "C:\" (the 64-byte buffer of 47h), and
// whole paths of at most 127.
constexpr size_t kMaxCwd = 63;
constexpr size_t kMaxPath = 127;

// cwd holds each drive's current directory ("\" or "\DIR"). wildcards lets the last component carry
// '*' and '?' (find-first patterns). A malformed path, or one too long for DOS, is PathNotFound.
DosError dos_make_name(std::string_view input, uint8_t current_drive, const std::array<std::string, 26>& cwd,
                       bool wildcards, DosPath& out);
