/*
 * Converts the date value to and from text and DOS stamps, with DateFields as the common middle
 * form. Texts and stamps are split into fields and handed to date_from_fields, which does the
 * clamping and the arithmetic for both. In the other direction date_fields splits a value, and
 * date_text and stamp_from_date work from its result.
 */
#include "builtins/date_value.h"

#include <cstdio>

namespace {

constexpr int32_t kDay = 86400;

// Days before each month.
constexpr int16_t kMonthStart[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
// The first index is 1 for a leap year, the second is the month counted from 0.
constexpr int16_t kMonthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

constexpr bool leap_year(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr int clamp(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}

} // namespace

int32_t date_from_fields(const DateFields& f) {
    int y = f.year;
    int leap = leap_year(y) ? 1 : 0; // the year as written decides, before the century comes off
    // From here the year counts from 1900: 1995 becomes 95, while 95 and 105 stay, so 105 means
    // 2005.
    if (y >= 1900) y -= 1900;
    int month = clamp(f.month, 1, 12);
    int day = clamp(f.day, 1, kMonthDays[leap][month - 1]);
    // 32-bit arithmetic as the value is kept: a year far from 1970 wraps instead of overflowing.
    uint32_t value =
        static_cast<uint32_t>((y - 69) / 4) * uint32_t(kDay) + static_cast<uint32_t>(y - 70) * 31536000u;
    // For 1995/06/15 the line above gives 25 years of 365 days plus (95 - 69) / 4 = 6 leap days,
    // 9131 days in all. June adds 151 and the day 14, making 9296.
    value += static_cast<uint32_t>(kMonthStart[leap][month - 1]) * uint32_t(kDay);
    value += static_cast<uint32_t>(day - 1) * uint32_t(kDay);
    value += static_cast<uint32_t>(clamp(f.hour, 0, 23) * 3600 + clamp(f.minute, 0, 59) * 60 +
                                   clamp(f.second, 0, 59));
    return static_cast<int32_t>(value);
}

int32_t date_from_text(const char* text) {
    int16_t fields[6] = {0, 0, 0, 0, 0, 0};
    int read = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (read < 6) {
        while (*p && (*p < '0' || *p > '9')) ++p;
        if (!*p) break;
        // 70000 is kept as 4464.
        uint16_t v = 0; // a 16-bit number: longer runs wrap
        for (; *p >= '0' && *p <= '9'; ++p) v = static_cast<uint16_t>(v * 10 + (*p - '0'));
        fields[read++] = static_cast<int16_t>(v);
    }
    if (read == 0) return 0;
    // Fields not given are still 0 and get clamped, so "1995" alone means 1995/01/01 00:00:00.
    return date_from_fields({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
}

DateFields date_fields(int32_t value) {
    if (value < 0) return {0, 0, 0, 0, 0, 0};
    int32_t days = value / kDay, seconds = value % kDay;
    int year = 1970;
    while (days >= 365) {
        if (leap_year(year)) {
            // Day 365, counted from 0, is December 31 of a leap year; taking off 366 would make
            // days negative.
            if (days < 366) break;
            days -= 366;
        } else {
            days -= 365;
        }
        ++year;
    }
    int leap = leap_year(year) ? 1 : 0;
    // Searches back from December and ends at January at the latest, whose start is 0. Day 59 is
    // March 1 in a common year and February 29 in a leap year.
    int month = 11;
    while (kMonthStart[leap][month] > days) --month;
    days -= kMonthStart[leap][month];
    int day = clamp(days + 1, 1, kMonthDays[leap][month]);
    return {static_cast<int16_t>(year),
            static_cast<int16_t>(month + 1),
            static_cast<int16_t>(day),
            static_cast<int16_t>(clamp(seconds / 3600, 0, 23)),
            static_cast<int16_t>(clamp(seconds / 60 % 60, 0, 59)),
            static_cast<int16_t>(clamp(seconds % 60, 0, 59))};
}

void date_text(int32_t value, char (&text)[kDateTextSize]) {
    DateFields f = date_fields(value);
    std::snprintf(text, sizeof text, "%d/%02d/%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                  f.second);
}

int32_t date_from_stamp(uint32_t stamp) {
    // 1ECF68A4h gives 1995/06/15 13:05:08. A stamp of 0 has month and day 0, which are clamped to
    // 1980/01/01.
    uint16_t date = static_cast<uint16_t>(stamp >> 16), time = static_cast<uint16_t>(stamp);
    return date_from_fields({static_cast<int16_t>(1980 + (date >> 9)), static_cast<int16_t>(date >> 5 & 15),
                             static_cast<int16_t>(date & 31), static_cast<int16_t>(time >> 11),
                             static_cast<int16_t>(time >> 5 & 63), static_cast<int16_t>(2 * (time & 31))});
}

bool stamp_from_date(int32_t value, uint32_t& stamp) {
    DateFields f = date_fields(value);
    // Negative values are refused here too, since their year is 0; stamp is then left untouched.
    if (f.year < 1980 || f.year > 2107) return false;
    // Seconds are stored in twos, so an odd second is lost: 13:05:09 reads back as 13:05:08.
    stamp = uint32_t(f.year - 1980) << 25 | uint32_t(f.month) << 21 | uint32_t(f.day) << 16 |
            uint32_t(f.hour) << 11 | uint32_t(f.minute) << 5 | uint32_t(f.second / 2);
    return true;
}
