#include "builtin_script.h"
#include "files/files_fixture.h"
#include "runtime/critical_error.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

namespace {

// C: is the scratch directory (the script lives there), D: a folder inside it, E: write-protected,
// A: a floppy drive without a disk; the clock stands still.
class DateFunctions : public BuiltinScript {
  protected:
    void SetUp() override {
        BuiltinScript::SetUp();
        std::filesystem::create_directories(dir.sub("F"));
        std::filesystem::create_directories(dir.sub("d"));
        std::filesystem::create_directories(dir.sub("e"));
        boot("[dos]\nstart = \"C:\\\\\"\nclock = \"2005-03-01 08:09:10\"\n"
             "[drives.A]\nkind = \"removable\"\nno_disk = true\n"
             "[drives.C]\npath = \"@\"\n[drives.D]\npath = \"@/d\"\n"
             "[drives.E]\npath = \"@/e\"\nwrite_protected = true\n");
        dos_set_critical_handler(critical_error_handler);
    }

    static uint32_t pack(int y, int mo, int d, int h, int mi, int s) {
        return uint32_t(y - 1980) << 25 | uint32_t(mo) << 21 | uint32_t(d) << 16 | uint32_t(h) << 11 |
               uint32_t(mi) << 5 | uint32_t(s / 2);
    }

    // A file on the host, given its stamp through DOS.
    void file(const std::string& dos_path, uint32_t stamp, uint8_t attr = 0) {
        std::string host = dos_path.substr(3);
        for (char& c : host) {
            if (c == '\\') c = '/';
        }
        dos_set_attr(dos_path.c_str(), 0); // one made read-only before is written again
        std::ofstream(dir.sub(host)) << "x";
        DosHandle h = kNoHandle;
        ASSERT_EQ(dos_open(dos_path.c_str(), 2, h), DosError::None) << dos_path;
        dos_set_ftime(h, uint16_t(stamp >> 16), uint16_t(stamp));
        dos_close(h);
        if (attr) {
            ASSERT_EQ(dos_set_attr(dos_path.c_str(), attr), DosError::None);
        }
    }

    static uint32_t stamp_of(const std::string& dos_path) {
        DosHandle h = kNoHandle;
        if (dos_open(dos_path.c_str(), 0, h) != DosError::None) return 0;
        uint16_t date = 0, time = 0;
        dos_get_ftime(h, date, time);
        dos_close(h);
        return uint32_t(date) << 16 | time;
    }
};

TEST_F(DateFunctions, DateTextsToValues) {
    struct Case {
        std::string text;
        int32_t value;
    };
    const Case cases[] = {
        {"1970/01/01", 0},
        {"95/06/15 13:05:09", 803221509},
        {"1995-6-15 13:5:9", 803221509},
        {"1995/06/15 13:05:09 77 88", 803221509}, // fields after the sixth are ignored
        {"1995", 788918400},                      // missing fields are their smallest value
        {"1996/02/30", 825552000},                // the day is cut to the month's length
        {"1996/02/29 00:00:00", 825552000},
        {"2000/02/29 12:00:00", 951825600},
        {"1999/13/40 25:61:99", 946684799}, // every field clamped: 1999/12/31 23:59:59
        {"1999/00/00", 915148800},          // month and day 0 are 1
        {"105/01/01", 1104537600},          // the year after 1900, as 2005
        {"2005/01/01", 1104537600},
        {"1980/01/01 00:00:00", 315532800},
        {"1979/12/31 23:59:59", 315532799},
        {"2038/01/19 03:14:07", 2147483647},
        {"", 0},
        {"no digits", 0},
        {"1969/12/31 23:59:59", -1},
    };
    for (const Case& c : cases) {
        run_clean("@NUM = @STRTODATE(\"" + c.text + "\")\r\n");
        EXPECT_EQ(n(), c.value) << c.text;
    }
}

TEST_F(DateFunctions, ValuesToDateTexts) {
    struct Case {
        std::string value, text;
    };
    const Case cases[] = {
        {"0", "1970/01/01 00:00:00"},
        {"803221509", "1995/06/15 13:05:09"},
        {"@STRTODATE(\"1996/02/30\")", "1996/02/29 00:00:00"},
        {"@STRTODATE(\"1972/12/31 23:59:59\")", "1972/12/31 23:59:59"}, // the last day of a leap year
        {"@STRTODATE(\"1973/01/01\")", "1973/01/01 00:00:00"},
        {"@STRTODATE(\"2000/12/31 12:00:00\")", "2000/12/31 12:00:00"},
        {"2147483647", "2038/01/19 03:14:07"},
        {"-1", "0/00/00 00:00:00"},
        {"-2147483647", "0/00/00 00:00:00"},
    };
    for (const Case& c : cases) {
        run_clean("@TEXT = @DATETOSTR(" + c.value + ")\r\n");
        EXPECT_EQ(s(), c.text) << c.value;
    }
}

TEST_F(DateFunctions, SystemDateIsTheMachineClock) {
    for (const char* call : {"@SYSTEMDATE", "@SYSTEMDATE()", "@SYSTEMDATE ( )"}) {
        run_clean(std::string("@NUM = ") + call + "\r\n@TEXT = @DATETOSTR(@SYSTEMDATE)\r\n");
        EXPECT_EQ(n(), 1109664550) << call;
        EXPECT_EQ(s(), "2005/03/01 08:09:10") << call;
    }
    // Inside a string it stands alone.
    run_clean("@TEXT = \"at @SYSTEMDATE.\"\r\n");
    EXPECT_EQ(s(), "at 1109664550.");
}

TEST_F(DateFunctions, FileDateReadsTheStampOfTheLastMatch) {
    file("C:\\F\\A.TXT", pack(1996, 1, 15, 10, 0, 0));
    file("C:\\F\\HID.SYS", pack(1990, 5, 6, 7, 8, 10), kAttrHidden | kAttrSystem | kAttrReadOnly);
    struct Case {
        std::string call;
        std::string same_as; // the @STRTODATE text of the expected value, or a number
    };
    const Case cases[] = {
        {"@FILEDATE(\"C:\\\\F\\\\A.TXT\")", "1996/01/15 10:00:00"},
        {"@FILEDATE(\"C:\\\\F\\\\A.TXT\", -1)", "1996/01/15 10:00:00"}, // -1 is the read request
        {"@FILEDATE(\"C:\\\\F\\\\HID.*\")", "1990/05/06 07:08:10"},     // hidden, system, read-only too
        {"@FILEDATE(\"C:\\\\F\\\\NONE.*\")", "-1"},
        {"@FILEDATE(\"C:\\\\F\")", "-1"}, // a directory is no file
        {"@FILEDATE(\"\")", "-1"},
        {"@FILEDATE(\"D:\\\\..\\\\S.TXT\")", "-1"}, // the script's file lies outside D:
        {"@FILEDATE(\"A:\\\\*.*\")", "-1"},         // no disk in the drive
    };
    for (const Case& c : cases) {
        std::string expected = c.same_as[0] == '-' ? c.same_as : "@STRTODATE(\"" + c.same_as + "\")";
        run_clean("@NUM = " + c.call + "\r\n@If (@NUM == " + expected + ") @TEXT = \"same\" @EndIf\r\n");
        EXPECT_EQ(s(), "same") << c.call << " gave " << n();
    }
}

TEST_F(DateFunctions, FileDateSetsTheStampOfEveryMatch) {
    const uint32_t old = pack(1990, 1, 1, 0, 0, 0);
    struct Case {
        std::string date; // as the script writes it
        int32_t result;   // of the call
        uint32_t stamp;   // that the writable files carry afterwards
    };
    const Case cases[] = {
        {"@STRTODATE(\"1999/12/31 23:59:59\")", -1, pack(1999, 12, 31, 23, 59, 58)}, // read-only one refuses
        {"@STRTODATE(\"1980/01/01 00:00:00\")", -1, pack(1980, 1, 1, 0, 0, 0)},
        {"@STRTODATE(\"1979/12/31 23:59:58\")", -1, old}, // before the stamp's first year: no file changes
        {"-5", -1, old},
    };
    for (const Case& c : cases) {
        for (const char* name : {"C:\\F\\ONE.DAT", "C:\\F\\TWO.DAT", "C:\\F\\THREE.DAT"}) file(name, old);
        file("C:\\F\\RO.DAT", old, kAttrReadOnly);
        run_clean("@NUM = @FILEDATE(\"C:\\\\F\\\\*.DAT\", " + c.date + ")\r\n");
        EXPECT_EQ(n(), c.result) << c.date;
        for (const char* name : {"C:\\F\\ONE.DAT", "C:\\F\\TWO.DAT", "C:\\F\\THREE.DAT"})
            EXPECT_EQ(stamp_of(name), c.stamp) << c.date << " " << name;
        EXPECT_EQ(stamp_of("C:\\F\\RO.DAT"), old) << c.date;
    }

    // Without the read-only file the call reports the date it set.
    std::filesystem::remove(dir.sub("F/RO.DAT"));
    run_clean("@NUM = @FILEDATE(\"C:\\\\F\\\\T*.DAT\", 946684799)\r\n");
    EXPECT_EQ(n(), 946684799);
    EXPECT_EQ(stamp_of("C:\\F\\TWO.DAT"), pack(1999, 12, 31, 23, 59, 58));
    EXPECT_EQ(stamp_of("C:\\F\\ONE.DAT"), old) << "outside the pattern";

    // A write-protected disk keeps its dates.
    std::ofstream(dir.sub("e/W.DAT")) << "x";
    uint32_t kept = stamp_of("E:\\W.DAT");
    run_clean("@NUM = @FILEDATE(\"E:\\\\W.DAT\", 946684799)\r\n");
    EXPECT_EQ(n(), -1);
    EXPECT_EQ(stamp_of("E:\\W.DAT"), kept);

    // A pattern that matches nothing changes nothing, on the drive or outside it. The file outside D:
    // is one of its own, with a date of its own: each run rewrites the script beside it.
    std::ofstream(dir.sub("OUT.DAT")) << "x";
    const time_t outside = 631152000;
    const struct timespec times[2] = {{outside, 0}, {outside, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.sub("OUT.DAT").c_str(), times, 0), 0);
    for (const char* pattern : {"C:\\\\F\\\\*.NO", "D:\\\\..\\\\OUT.DAT", "D:\\\\..\\\\*.*"}) {
        run_clean(std::string("@NUM = @FILEDATE(\"") + pattern + "\", 946684799)\r\n");
        EXPECT_EQ(n(), -1) << pattern;
    }
    struct stat after {};
    ASSERT_EQ(stat(dir.sub("OUT.DAT").c_str(), &after), 0);
    EXPECT_EQ(after.st_mtime, outside);
}

TEST_F(DateFunctions, AFileThatCannotBeOpenedAsksRetryOrAbort) {
    file("C:\\F\\A.TXT", pack(1996, 1, 15, 10, 0, 0));
    // Every handle taken but the one the script is read through.
    std::vector<DosHandle> taken;
    for (DosHandle h = kNoHandle; dos_open("C:\\F\\A.TXT", 0, h) == DosError::None;) taken.push_back(h);
    ASSERT_FALSE(taken.empty());
    dos_close(taken.back());
    taken.pop_back();

    Stop st = run("@NUM = @FILEDATE(\"C:\\\\F\\\\A.TXT\")\r\n", retry_box); // Esc is the first key
    EXPECT_EQ(st.status, 1) << "Esc at a failure's question ends the run as a failure";
    EXPECT_EQ(st.lines, (std::vector<std::string>{"Too many files open", "Unable to open file: C:\\F\\A.TXT",
                                                  "@FileDate()", "Do you want to Retry or Abort (R/A)?"}));
    ASSERT_EQ(key_waits().size(), 2u);
    EXPECT_EQ(lines_at_wait(key_waits()[1], notice_box), kTerminatedLines);
    for (DosHandle h : taken) dos_close(h);
}

} // namespace
