// DOS file-name rules shared by the virtual PC and the tools.
#include "dosform/dos_names.h"

#include <cctype>
#include <cstring>

// Lower-case letters pass, so folding is up to the caller. The period is refused, which is how
// dos_file_name catches a second one left in the extension.
bool dos_name_char(unsigned char c) {
    if (c < 0x21 || c >= 0x7F) return false; // controls, blank and anything beyond ASCII
    return std::strchr("\"*+,./:;<=>?[\\]|", c) == nullptr;
}

bool dos_file_name(const std::string& s) {
    const size_t dot = s.find('.');
    const std::string base = s.substr(0, dot);
    // Without a period dot is npos, and dot + 1 would wrap to 0 and take the whole name as the
    // extension.
    const std::string ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    for (unsigned char c : base + ext)
        if (!dos_name_char(c)) return false;
    return true;
}

std::string dos_name_fault(const std::string& s) {
    const size_t dot = s.find('.');
    const std::string base = s.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    if (base.empty()) return "the name before the period is empty";
    // Tested before the lengths, so that A.TAR.GZ is told of its second period and not of a long
    // extension.
    if (ext.find('.') != std::string::npos) return "a DOS name has at most one period";
    if (base.size() > 8) return "the name before the period has more than 8 characters";
    if (ext.size() > 3) return "the extension has more than 3 characters";
    for (unsigned char c : base + ext)
        if (!dos_name_char(c)) {
            if (c == ' ') return "a DOS name holds no blank";
            if (c >= 0x80) return "a DOS name holds no character outside ASCII here";
            return std::string("the character ") + char(c) + " is not allowed in a DOS name";
        }
    return "";
}

std::string dos_upper(std::string s) {
    // toupper is undefined for negative values other than EOF, which a plain char above 7Fh can
    // be.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
