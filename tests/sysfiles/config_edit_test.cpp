/*
 * Checks the CONFIG.SYS editor, which raises FILES, BUFFERS and LASTDRIVE where they are too low
 * and adds drivers that are not loaded yet. Each case writes a file, runs one wish and compares
 * the new text, the closing box, the report window and the backup. A second test asks for the same
 * kind of change on the screen only and expects the disk to stay untouched.
 */
#include "sysfiles_fixture.h"

namespace systest {
namespace {

const std::string kChanged = "The CONFIG.SYS file on drive C: has been created/modified.";
const std::string kUnchanged = "No changes need to be made to CONFIG.SYS.";

// A zero, or an empty driver list, asks for nothing: the driver cases pass zeros and no FILES,
// BUFFERS or LASTDRIVE line appears.
Wish wanted(uint16_t files, uint16_t buffers, char lastdrive, std::vector<std::string> devices = {}) {
    Wish w;
    w.files = files;
    w.buffers = buffers;
    w.lastdrive = lastdrive;
    w.devices = std::move(devices);
    return w;
}

using ConfigEdit = SysTest;

// Values are only ever raised: 20 stays when 15 is wanted, and a FILES line without a number
// counts as 0. A driver is known by file name and extension alone, so C:\NEW\HIMEM.SYS is found in
// a line with another directory and options. Missing lines are added as drivers, FILES, LASTDRIVE,
// BUFFERS.
TEST_F(ConfigEdit, RaisesValuesAndAddsMissingDrivers) {
    const std::string himem = "DEVICE=C:\\DOS\\HIMEM.SYS /TESTMEM:OFF";
    const std::string long_line = "REM " + std::string(300, 'r');
    struct Case {
        const char* what;
        std::string before;
        Wish wish;
        std::string after;
        std::string report;
        std::string report_line; // in the window
    } cases[] = {
        {"FILES raised", "FILES=20\r\n", wanted(30, 0, 0), "FILES=30\r\n", kChanged,
         "The FILES= size has been increased from 20 to 30"},
        {"FILES kept", "FILES=20\r\n", wanted(15, 0, 0), "FILES=20\r\n", kUnchanged, ""},
        {"BUFFERS with blanks", "BUFFERS = 40\r\n", wanted(0, 40, 0), "BUFFERS = 40\r\n", kUnchanged, ""},
        {"FILES without a number", "files=many\r\n", wanted(30, 0, 0), "FILES=30\r\n", kChanged,
         "The FILES= size has been increased from 0 to 30"},
        {"LASTDRIVE raised", "LASTDRIVE=E\r\n", wanted(0, 0, 'P'), "LASTDRIVE=P\r\n", kChanged,
         "The LASTDRIVE= letter has been increased from E to P"},
        {"LASTDRIVE kept", "lastdrive = e\r\n", wanted(0, 0, 'D'), "lastdrive = e\r\n", kUnchanged, ""},
        {"driver found by name and extension", himem + "\r\n", wanted(0, 0, 0, {"C:\\NEW\\HIMEM.SYS"}),
         himem + "\r\n", kUnchanged, ""},
        {"two drivers in the other order", "DEVICE=C:\\B.SYS\r\ndevice = a.sys\r\n",
         wanted(0, 0, 0, {"C:\\X\\A.SYS", "B.SYS /Q"}), "DEVICE=C:\\B.SYS\r\ndevice = a.sys\r\n", kUnchanged,
         ""},
        {"what is missing goes at the end, in order", "BREAK=ON\r\n",
         wanted(30, 20, 'Z', {"C:\\DOS\\HIMEM.SYS", "C:\\DOS\\EMM386.EXE NOEMS"}),
         "BREAK=ON\r\nDEVICE=C:\\DOS\\HIMEM.SYS\r\nDEVICE=C:\\DOS\\EMM386.EXE "
         "NOEMS\r\nFILES=30\r\nLASTDRIVE=Z\r\n"
         "BUFFERS=20\r\n",
         kChanged, "The line \"LASTDRIVE=Z\" has been added."},
        {"long lines copied whole", long_line + "\r\nFILES=8\r\n", wanted(30, 0, 0),
         long_line + "\r\nFILES=30\r\n", kChanged, ""},
        {"Ctrl-Z and no last line end", "FILES=10\x1a", wanted(30, 0, 0), "FILES=30\r\n", kChanged, ""},
        {"empty file", "", wanted(30, 0, 0), "FILES=30\r\n", kChanged, ""},
    };
    for (const Case& k : cases) {
        start();
        host_file("c/CONFIG.SYS", k.before);
        EXPECT_EQ(config(k.wish), -1) << k.what;
        EXPECT_EQ(c_file("CONFIG.SYS"), k.after) << k.what;
        std::vector<std::string> box = last_box();
        EXPECT_EQ(box.empty() ? "" : box[0], k.report) << k.what;
        if (!k.report_line.empty()) {
            std::vector<std::string> rows = report_rows();
            EXPECT_NE(std::find(rows.begin(), rows.end(), k.report_line), rows.end()) << k.what;
        }
        EXPECT_EQ(c_file("CONFIG.BAK"), k.report == kChanged ? k.before : "<none>") << k.what;
    }
}

TEST_F(ConfigEdit, OnTheScreenOnlyNothingIsWritten) {
    host_file("c/CONFIG.SYS", "FILES=20\r\n");
    // With FILES in the file and LASTDRIVE not, both report forms are needed: a value to raise and
    // a line to add.
    Wish w = wanted(30, 0, 'P');
    w.mode = kTokScreenProto;
    ASSERT_EQ(config(w), -1);
    EXPECT_EQ(c_file("CONFIG.SYS"), "FILES=20\r\n");
    EXPECT_FALSE(exists("CONFIG.BAK") || exists("CONFIG.NEW") || exists("CONFIG.$$$"));
    std::vector<std::string> rows = report_rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "The FILES= size should be increased from 20 to 30"),
              rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "The line \"LASTDRIVE=P\" should be added."), rows.end());
}

} // namespace
} // namespace systest
