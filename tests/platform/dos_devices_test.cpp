/*
 * Checks that DOS device names are recognised in a path before any host file is looked for, with
 * or without a directory, an extension or capitals. NUL and the console handles accept data, while
 * the other devices refuse to be opened, created or deleted. Host folders and video memory are
 * inspected directly to see where the data went.
 */
#include "dos_fixture.h"
#include "platform/bios/video.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using DosDevices = DosMachine;

TEST_F(DosDevices, NulReadsEmptyAndSwallowsWrites) {
    // The directory must exist, because NUL in a missing one is a path error.
    fs::create_directory(c.sub("DIR"));
    for (const char* path : {"NUL", "C:\\DIR\\NUL.TXT", "c:/dir/nul"}) {
        DosHandle h = kNoHandle;
        ASSERT_EQ(dos_create(path, 0, h), DosError::None) << path;
        uint16_t done = 0;
        ASSERT_EQ(dos_write(h, "gone", 4, done), DosError::None);
        EXPECT_EQ(done, 4);
        char buffer[4];
        ASSERT_EQ(dos_read(h, buffer, 4, done), DosError::None);
        // Zero bytes read without an error is end of file, even straight after a write on the same
        // handle.
        EXPECT_EQ(done, 0);
        dos_close(h);
    }
    EXPECT_TRUE(fs::is_empty(c.sub("DIR")));
    EXPECT_EQ(read_dos("NUL"), "");
}

// What the program writes to its standard output and error reaches the screen, as on DOS; handle 4
// (the printer) swallows it.
TEST_F(DosDevices, ConsoleHandlesWriteOnTheScreen) {
    video_reset();
    bios_set_mode(3);
    bios_set_cursor(5, 10);
    uint16_t done = 0;
    ASSERT_EQ(dos_write(2, "ab\bc", 4, done), DosError::None);
    EXPECT_EQ(done, 4);
    ASSERT_EQ(dos_write(4, "zz", 2, done), DosError::None);
    // A text row is 80 cells of two bytes, character then attribute, so column 10 is at offset 20.
    // The backspace returns to column 11, c replaces b at offset 22, and the cursor ends at 12;
    // had the printer's "zz" been shown, it would have moved on to 14.
    const uint8_t* row = video_memory(0xB800) + 5 * 160;
    EXPECT_EQ(row[20], 'a');
    EXPECT_EQ(row[22], 'c') << "the backspace stepped back over b";
    uint8_t r = 0, col = 0;
    bios_get_cursor(r, col);
    EXPECT_EQ(col, 12);
}

TEST_F(DosDevices, OtherDevicesAreRefusedAndNeverHostFiles) {
    // Planted on the host side, so a call that missed the device name would find a real file to
    // open, overwrite or delete.
    put(c.sub("CON.TXT"), "a host file DOS cannot see");
    for (const char* path :
         {"CON", "C:\\CON.TXT", "AUX", "PRN.LOG", "COM1", "COM4", "LPT1", "LPT3.X", "CLOCK$"}) {
        DosHandle h = kNoHandle;
        EXPECT_EQ(dos_create(path, 0, h), DosError::AccessDenied) << path;
        EXPECT_EQ(dos_open(path, kOpenRead, h), DosError::AccessDenied) << path;
        EXPECT_EQ(dos_delete(path), DosError::AccessDenied) << path;
    }
    EXPECT_EQ(get(c.sub("CON.TXT")), "a host file DOS cannot see");
    EXPECT_EQ(dos_mkdir("C:\\LPT1"), DosError::AccessDenied);
    EXPECT_FALSE(fs::exists(c.sub("LPT1")));
}

// Batch files test for a directory with "IF EXIST DIR\NUL": the device is found only where the
// directory exists.
TEST_F(DosDevices, NulInADirectoryTellsWhetherItExists) {
    fs::create_directory(c.sub("DIR"));
    DosFindRecord r{};
    EXPECT_EQ(dos_find_first("C:\\DIR\\NUL", 0x37, r), DosError::None);
    EXPECT_STREQ(r.name, "NUL");
    EXPECT_EQ(dos_find_first("C:\\NODIR\\NUL", 0x37, r), DosError::PathNotFound);
    DosHandle h = kNoHandle;
    EXPECT_EQ(dos_open("C:\\NODIR\\NUL", kOpenRead, h), DosError::PathNotFound);
}

} // namespace
