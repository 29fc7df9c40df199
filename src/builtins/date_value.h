// The scripts' date value: signed seconds since 1970-01-01 00:00:00 local time, no zone or daylight
// saving, Gregorian days. Conversions between it, its text form and the DOS file stamp.
#pragma once

#include <cstdint>

// Year (as written: 95, 1995 and 105 are all accepted), month, day, hour, minute, second.
struct DateFields {
    int16_t year, month, day, hour, minute, second;
};

constexpr int kDateTextSize = 48;

// Out-of-range fields are clamped into their month, day and clock; no field at all gives 0.
int32_t date_from_fields(const DateFields& f);
// Up to six runs of digits, year first; whatever lies between them only separates them.
int32_t date_from_text(const char* text);
// A negative value gives all fields 0.
DateFields date_fields(int32_t value);
// "%d/%02d/%02d %02d:%02d:%02d", as 1995/06/15 13:05:09; a negative value gives 0/00/00 00:00:00.
void date_text(int32_t value, char (&text)[kDateTextSize]);

// stamp: the DOS date word in the high 16 bits, the time word in the low 16.
int32_t date_from_stamp(uint32_t stamp);
// False when the moment lies outside the stamp's years 1980 to 2107.
bool stamp_from_date(int32_t value, uint32_t& stamp);
