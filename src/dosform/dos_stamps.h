// DOS's packed dates and times (bits: year since 1980 << 9 | month << 5 | day, and hour << 11 |
// minute << 5 | seconds / 2), to and from calendar fields. Pure: the host's time zone is the caller's.
#pragma once

#include <cstdint>
#include <ctime>

// The stamp of a local calendar time; before 1980 it is DOS's first second, after 2107 its last.
void dos_stamp_from_calendar(const std::tm& t, uint16_t& date, uint16_t& time);

// The calendar fields of a stamp (tm_isdst -1: for mktime to decide).
std::tm dos_stamp_to_calendar(uint16_t date, uint16_t time);
