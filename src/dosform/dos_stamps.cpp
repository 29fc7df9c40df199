// Packing and unpacking DOS dates and times.
#include "dosform/dos_stamps.h"

void dos_stamp_from_calendar(const std::tm& t, uint16_t& date, uint16_t& time) {
    const int year = t.tm_year + 1900;
    if (year < 1980) { // before DOS's epoch: its first second
        date = (1 << 5) | 1;
        time = 0;
        return;
    }
    // The year has 7 bits, so 1980 + 127 is the last that fits.
    if (year > 2107) {
        date = static_cast<uint16_t>(127 << 9 | 12 << 5 | 31);
        time = static_cast<uint16_t>(23 << 11 | 59 << 5 | 29);
        return;
    }
    // tm_mon counts from 0, DOS months from 1: 15 March 2024 gives 44 << 9 | 3 << 5 | 15 = 22,639.
    date = static_cast<uint16_t>((year - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    // Odd seconds round down: 59 is kept as 29 and comes back as 58.
    time = static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
}

std::tm dos_stamp_to_calendar(uint16_t date, uint16_t time) {
    std::tm t{};
    // tm_year counts from 1900, so 1980 is 80.
    t.tm_year = (date >> 9) + 80;
    t.tm_mon = ((date >> 5) & 15) - 1;
    t.tm_mday = date & 31;
    t.tm_hour = time >> 11;
    t.tm_min = (time >> 5) & 63;
    t.tm_sec = (time & 31) * 2;
    t.tm_isdst = -1;
    return t;
}
