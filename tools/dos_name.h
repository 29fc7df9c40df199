// DOS names and dates for the publisher's tools (host programs).
#pragma once

#include <cctype>
#include <cstdint>
#include <ctime>
#include <string>

namespace tools {

// A character DOS accepts in a file name.
inline bool dos_name_char(unsigned char c) {
    if (c >= 128) return true;
    if (std::isalnum(c)) return true;
    static const char extra[] = "!#$%&'()-@^_`{}~";
    for (const char* p = extra; *p; ++p)
        if (c == static_cast<unsigned char>(*p)) return true;
    return false;
}

inline bool dos_base_name(const std::string& s) {
    if (s.empty() || s.size() > 8) return false;
    for (unsigned char c : s)
        if (!dos_name_char(c)) return false;
    return true;
}

// NAME or NAME.EXT with a base of 1 to 8 and an extension of up to 3 valid characters.
inline bool dos_file_name(const std::string& s) {
    const size_t dot = s.find('.');
    if (dot == std::string::npos) return dos_base_name(s);
    const std::string ext = s.substr(dot + 1);
    if (ext.size() > 3) return false;
    for (unsigned char c : ext)
        if (!dos_name_char(c)) return false;
    return dos_base_name(s.substr(0, dot));
}

inline std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Packed DOS date and time of a host time, in local time, kept within 1980 to 2107.
inline void dos_stamp(std::time_t t, uint16_t& date, uint16_t& time) {
    std::tm tm{};
    localtime_r(&t, &tm);
    int year = tm.tm_year + 1900;
    if (year < 1980) {
        date = (0 << 9) | (1 << 5) | 1;
        time = 0;
        return;
    }
    if (year > 2107) {
        date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
        return;
    }
    date = static_cast<uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

inline std::time_t host_time(uint16_t date, uint16_t time) {
    std::tm tm{};
    tm.tm_year = (date >> 9) + 80;
    tm.tm_mon = ((date >> 5) & 15) - 1;
    tm.tm_mday = date & 31;
    tm.tm_hour = time >> 11;
    tm.tm_min = (time >> 5) & 63;
    tm.tm_sec = (time & 31) * 2;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

} // namespace tools
