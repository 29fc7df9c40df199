// DOS names for the publisher's tools (host programs); dates come from the virtual PC's host_attr.h.
#pragma once

#include "platform/dos/dos_name.h"
#include "platform/drives/host_attr.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace tools {

// NAME or NAME.EXT with a base of 1 to 8 and an extension of up to 3 characters, each one that DOS
// accepts in a name (the virtual PC's own rule).
inline bool dos_file_name(const std::string& s) {
    const size_t dot = s.find('.');
    const std::string base = s.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    for (unsigned char c : base + ext)
        if (!dos_name_char(c)) return false;
    return true;
}

// The rule of DOS names that s breaks, in words; empty for a valid name.
inline std::string dos_name_fault(const std::string& s) {
    const size_t dot = s.find('.');
    const std::string base = s.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    if (base.empty()) return "the name before the period is empty";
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

inline std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace tools
