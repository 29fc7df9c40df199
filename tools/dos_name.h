// DOS names for the publisher's tools (host programs); dates come from the virtual PC's host_attr.h.
#pragma once

#include "platform/dos_name.h"
#include "platform/host_attr.h"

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

inline std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace tools
