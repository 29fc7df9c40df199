// The date and time of day (2Ah, 2Ch): the host's local time, or the profile's clock standing still.
#include "platform/dos/dos.h"
#include "platform/dos/dos_state.h"
#include "platform/machine/machine.h"

#include <ctime>
#include <sys/time.h>

DosDateTime dos_get_date_time() {
    dos_enter();
    return dos_clock_now();
}

DosDateTime dos_clock_now() {
    const MachineProfile& m = machine();
    struct tm t {};
    int hundredths = 0;
    if (m.fixed_clock) {
        t.tm_year = m.clock_year - 1900;
        t.tm_mon = m.clock_month - 1;
        t.tm_mday = m.clock_day;
        t.tm_hour = m.clock_hour;
        t.tm_min = m.clock_minute;
        t.tm_sec = m.clock_second;
        t.tm_isdst = -1;
        mktime(&t); // settles the weekday (and a day 31 of a short month, as DOS's clock never holds)
    } else {
        struct timeval now {};
        gettimeofday(&now, nullptr);
        time_t seconds = now.tv_sec;
        localtime_r(&seconds, &t);
        hundredths = static_cast<int>(now.tv_usec / 10000);
    }
    return DosDateTime{static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint8_t>(t.tm_mon + 1),
                       static_cast<uint8_t>(t.tm_mday),         static_cast<uint8_t>(t.tm_wday),
                       static_cast<uint8_t>(t.tm_hour),         static_cast<uint8_t>(t.tm_min),
                       static_cast<uint8_t>(t.tm_sec),          static_cast<uint8_t>(hundredths)};
}
