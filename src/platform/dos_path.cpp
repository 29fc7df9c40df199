#include "platform/dos_path.h"

#include "platform/dos_name.h"

#include <cctype>
#include <vector>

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

std::vector<std::string> split_dir(const std::string& dir) {
    std::vector<std::string> parts;
    size_t start = 1;
    while (start < dir.size()) {
        size_t end = dir.find('\\', start);
        if (end == std::string::npos) end = dir.size();
        parts.push_back(dir.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

DosError dos_make_name(std::string_view input, uint8_t current_drive, const std::array<std::string, 26>& cwd,
                       bool wildcards, DosPath& out) {
    std::string s(input);
    for (char& c : s)
        if (c == '/') c = '\\';
    uint8_t drive = current_drive;
    if (s.size() >= 2 && s[1] == ':') {
        if (!std::isalpha(static_cast<unsigned char>(s[0]))) return DosError::PathNotFound;
        drive = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(s[0])) - 'A');
        s.erase(0, 2);
    }
    if (drive >= 26) return DosError::PathNotFound;

    if (input.empty()) return DosError::PathNotFound;
    std::vector<std::string> parts;
    if (s.empty() || s[0] != '\\')
        parts = split_dir(cwd[drive]);
    else
        s.erase(0, 1);
    if (!s.empty() && s.back() == '\\') s.pop_back(); // "C:\DIR\" names the directory

    for (size_t start = 0; !s.empty();) {
        size_t end = s.find('\\', start);
        bool last = end == std::string::npos;
        if (last) end = s.size();
        std::string_view component(s.data() + start, end - start);
        if (component == "..") {
            if (!parts.empty()) parts.pop_back(); // ".." at the root stays at the root
        } else if (component != ".") {
            std::string name;
            if (!dos_parse_name(component, wildcards && last, name)) return DosError::PathNotFound;
            parts.push_back(name);
        }
        if (last) break;
        start = end + 1;
    }

    std::string path;
    for (const std::string& p : parts) {
        path += '\\';
        path += p;
    }
    if (path.empty()) path.push_back('\\');
    if (path.size() + 2 > kMaxPath) return DosError::PathNotFound;
    out.drive = drive;
    out.path = path;
    return DosError::None;
}
