// The date built-ins in the built program: the machine profile's clock and the host file times of a
// drive, as the script sees and sets them.
#include "../tools/tool_run.h"
#include "e2e/run_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <filesystem>

namespace {

// Turns a local calendar date into host time. struct tm counts years from 1900 and months from 0,
// so 1996 and 1 become 96 and 0; an isdst of -1 lets mktime work out whether summer time applies.
time_t local_time(int y, int mo, int d, int h, int mi, int s) {
    struct tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return mktime(&t);
}

TEST(DatesRun, TheClockAndFileTimesReachTheScript) {
    tooltest::Scratch s;
    std::filesystem::create_directories(s.path("c"));
    tooltest::write_text(s.path("c/OLD.TXT"), "old\r\n");
    tooltest::write_text(s.path("c/NEW.TXT"), "new\r\n");
    // Access time comes first, modification time second; the script's @FILEDATE is expected to
    // show the latter.
    struct utimbuf old_time = {local_time(1996, 1, 15, 10, 0, 0), local_time(1996, 1, 15, 10, 0, 0)};
    ASSERT_EQ(utime(s.path("c/OLD.TXT").c_str(), &old_time), 0);

    tooltest::Result joined = e2e::join_script(
        s,
        "@DefineProject\r\n@Name = \"Dates\"\r\n@Version = \"1\"\r\n@SubDir = \"\\\\D\"\r\n"
        "@OutDrive = C\r\n@EndProject\r\n"
        "@DefineVars @QString @TODAY @QString @STAMP @Integer @WRITTEN @EndVars\r\n"
        "@TODAY = @DATETOSTR(@SYSTEMDATE)\r\n"
        "@STAMP = @DATETOSTR(@FILEDATE(\"C:\\\\OLD.TXT\"))\r\n"
        "@WRITTEN = @FILEDATE(\"C:\\\\NEW.TXT\", @STRTODATE(\"1999/12/31 23:59:58\"))\r\n"
        "@Display\r\nToday @TODAY, old file @STAMP, set @WRITTEN.\r\n@Pause\r\n@EndDisplay\r\n",
        "c/INSTALL.EXE");
    ASSERT_EQ(joined.status, 0) << joined.output;
    // A fixed clock makes @SYSTEMDATE predictable, so the whole displayed line can be compared.
    tooltest::write_text(s.path("pc.toml"), "[dos]\nstart = \"C:\\\\\"\nclock = \"2005-03-01 08:09:10\"\n\n"
                                            "[drives.C]\npath = \"c\"\n");
    EXPECT_EQ(e2e::run_joined(s, "c/INSTALL.EXE", "x\n"), 0) << e2e::slurp(s.path("err.txt"));

    std::vector<std::string> shots = e2e::snapshots(e2e::slurp(s.path("screen.log")));
    ASSERT_FALSE(shots.empty());
    // The number for 1999/12/31 23:59:58 is two seconds short of 946684800, which is the start of
    // 2000 in UTC. The script's value thus does not depend on the host's time zone.
    EXPECT_NE(shots[0].find("Today 2005/03/01 08:09:10, old file 1996/01/15 10:00:00, set 946684798."),
              std::string::npos)
        << shots[0];
    struct stat st {};
    ASSERT_EQ(stat(s.path("c/NEW.TXT").c_str(), &st), 0);
    // The file itself carries that date as local time, unlike the number shown on the screen. The
    // even 58 seconds also fit the two-second steps of DOS file times.
    EXPECT_EQ(st.st_mtime, local_time(1999, 12, 31, 23, 59, 58));
}

} // namespace
