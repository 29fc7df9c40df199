// The canonicaliser: a DOS path as typed becomes drive and upper-case absolute path, without touching
// a disk.
#include "platform/dos/dos_path.h"

#include "platform/dos/dos_name.h"

#include <cctype>

// Turns a typed path into a drive number and an absolute path, and takes such a path apart again.
// dos_make_name settles the drive, seeds the path from that drive's current directory when the
// input is relative, then applies the components from left to right. The accessors rely on its
// result: a leading backslash, and a trailing one only for the root.
std::string DosPath::parent() const {
    size_t slash = path.rfind('\\');
    return slash == 0 ? std::string("\\") : path.substr(0, slash);
}

std::string DosPath::name() const {
    return path.substr(path.rfind('\\') + 1);
}

std::string DosPath::text() const {
    std::string text;
    text.reserve(path.size() + 2);
    text += static_cast<char>('A' + drive);
    text += ':';
    text += path;
    return text;
}

namespace {

bool separator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

DosError dos_make_name(std::string_view input, uint8_t current_drive, const std::array<std::string, 26>& cwd,
                       bool wildcards, DosPath& out) {
    std::string_view s = input;
    uint8_t drive = current_drive;
    if (s.size() >= 2 && s[1] == ':') {
        if (!std::isalpha(static_cast<unsigned char>(s[0]))) return DosError::PathNotFound;
        drive = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(s[0])) - 'A');
        s.remove_prefix(2);
    }
    // Also covers a current_drive out of range, before it indexes cwd.
    if (drive >= 26) return DosError::PathNotFound;

    // Tests the whole input, not s: a bare "C:" is valid and names that drive's current directory.
    if (input.empty()) return DosError::PathNotFound;
    // Built in place, one "\NAME" per component; ".." cuts the last one off.
    std::string path;
    path.reserve(kMaxPath + 1);
    // While building, an empty path stands for the root, so a cwd of "\" adds nothing.
    if (s.empty() || !separator(s[0])) {
        const std::string& dir = cwd[drive];
        for (size_t start = 1; start < dir.size();) {
            size_t end = dir.find('\\', start);
            if (end == std::string::npos) end = dir.size();
            path += '\\';
            path.append(dir, start, end - start);
            start = end + 1;
        }
    } else {
        s.remove_prefix(1);
    }
    if (!s.empty() && separator(s.back())) s.remove_suffix(1); // "C:\DIR\" names the directory

    std::string name;
    // With cwd "\GAMES", "..\docs\readme.text" goes from "\GAMES" to "", "\DOCS" and
    // "\DOCS\README.TEX". An empty component from a doubled separator is refused by
    // dos_parse_name.
    for (size_t start = 0; !s.empty();) {
        size_t end = start;
        while (end < s.size() && !separator(s[end])) ++end;
        const bool last = end == s.size();
        std::string_view component = s.substr(start, end - start);
        if (component == "..") {
            if (!path.empty()) path.erase(path.rfind('\\')); // ".." at the root stays at the root
        } else if (component != ".") {
            if (!dos_parse_name(component, wildcards && last, name)) return DosError::PathNotFound;
            path += '\\';
            path += name;
        }
        if (last) break;
        start = end + 1;
    }

    if (path.empty()) path.push_back('\\');
    // The 2 counts the drive letter and colon, leaving 125 characters for the path. `out` is
    // written only after this last check, so a failure leaves it unchanged.
    if (path.size() + 2 > kMaxPath) return DosError::PathNotFound;
    out.drive = drive;
    out.path = std::move(path);
    return DosError::None;
}
