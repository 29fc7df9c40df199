// The program search along the current directory and PATH.
#include "platform/shell/program_search.h"

#include "platform/dos/dos.h"

#include <cctype>
#include <initializer_list>

namespace {

// Directories and volume labels have attributes as well, so finding the name is not enough.
bool is_program_file(const std::string& path) {
    uint8_t attr = 0;
    return dos_get_attr(path.c_str(), attr) == DosError::None && !(attr & (kAttrDirectory | kAttrVolume));
}

// A dot counts only in the last part of the path: C:\A.B\GO has no extension, because a backslash
// follows the dot. "GO." has an empty one, which try_place then turns down.
bool has_extension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot != std::string::npos && name.find_first_of(":\\/", dot) == std::string::npos;
}

// name in one place (a directory with its backslash, or "" for as written).
std::string try_place(const std::string& place, const std::string& name, bool with_extensions) {
    if (!with_extensions) return is_program_file(place + name) ? place + name : "";
    if (has_extension(name)) {
        std::string ext = name.substr(name.rfind('.') + 1);
        for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        bool runnable = ext == "COM" || ext == "EXE" || ext == "BAT";
        return runnable && is_program_file(place + name) ? place + name : "";
    }
    // All three are tried in one place before the search moves on, so GO.BAT in the current
    // directory wins over GO.COM in a PATH directory.
    for (const char* ext : {".COM", ".EXE", ".BAT"})
        if (is_program_file(place + name + ext)) return place + name + ext;
    return "";
}

} // namespace

std::string find_program(const std::string& name, bool with_extensions) {
    if (name.empty()) {
        dos_set_last_error(static_cast<uint16_t>(DosError::FileNotFound));
        return "";
    }
    std::string found = try_place("", name, with_extensions);
    if (!found.empty()) return found;
    // A name with a drive or directory is tried only as written.
    if (name.find_first_of(":\\/") == std::string::npos) {
        const char* path = dos_getenv("PATH");
        std::string dirs = path ? path : "";
        size_t start = 0;
        // For C:\A;;D: start goes 0, 5, 6 and then 9, past the size of 8, which ends the loop. The
        // empty entry is skipped, and D: becomes D:\, its root directory.
        while (start <= dirs.size()) {
            size_t end = dirs.find(';', start);
            if (end == std::string::npos) end = dirs.size();
            std::string dir = dirs.substr(start, end - start);
            if (!dir.empty()) {
                if (dir.back() != '\\') dir += '\\';
                found = try_place(dir, name, with_extensions);
                if (!found.empty()) return found;
            }
            start = end + 1;
        }
    }
    // Set last, so that it replaces any error the tries along the way left behind.
    dos_set_last_error(static_cast<uint16_t>(DosError::FileNotFound));
    return "";
}
