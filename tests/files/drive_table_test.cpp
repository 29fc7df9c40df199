/*
 * Checks how the drive table is filled and read on a PC with drives A: to F: of several kinds.
 * boot_pc() builds that PC, scan_drives() or a direct space read asks DOS, and the tests look at
 * the table, the boxes shown and the key waits. Keys are queued before the call that needs them,
 * since F:'s impossible answer leads to a question whenever its space is read with the quiet flag
 * off.
 */
#include "files/drive_table.h"
#include "files/files_fixture.h"
#include "runtime/exit_capture.h"

#include <algorithm>

using namespace answer_keys;

namespace {

// F: answers the free-space call with more sectors per cluster than any disk has.
const char* const kDrives = "[drives.A]\nkind = \"removable\"\nno_disk = true\n"
                            "[drives.B]\npath = \"@/b\"\nkind = \"removable\"\n"
                            "[drives.C]\npath = \"@/c\"\ncapacity = 2000000\nfree = 500000\n"
                            "[drives.D]\npath = \"@/d\"\nkind = \"cdrom\"\n"
                            "[drives.E]\npath = \"@/e\"\nkind = \"remote\"\n"
                            "[drives.F]\npath = \"@/f\"\n"
                            "registers = { ax = 0x0400, bx = 0x0010, cx = 0x0200, dx = 0x0020 }\n";

// The whole question for F:. Its second line repeats the four registers set in kDrives, four
// hexadecimal digits each.
const std::vector<std::string> kDump = {
    "INTERNAL MS-DOS ERROR DETECTED",
    "AX: 0400, BX: 0010, CX: 0200, DX: 0020",
    "AX: Sectors per cylinder",
    "BX: Available clusters on media",
    "CX: Bytes per sector",
    "DX: Total clusters on media",
    "Unable to determine the size of drive F:",
    "Would you like PAKVERO to assume that there is",
    "adequate free disk space on drive F: and",
    "attempt to install files even though the disk",
    "size could not be determined (Y/N)?",
};

struct DriveTableTest : FilesTest {
    void boot_pc(const std::string& extra = "") {
        for (const char* d : {"b", "c", "d", "e", "f"}) folder(d);
        boot(kDrives, extra);
    }
    // What DOS itself reports for a drive, in bytes.
    static int64_t dos_bytes(char letter, bool total) {
        // This call counts drives from 1, so 'C' gives 3, while dos_select_drive() counts from 0
        // and takes 2 for C:. Widening the first factor to 64 bits keeps the product from
        // overflowing 32.
        DosFreeSpace a = dos_get_free_space(static_cast<uint8_t>(letter - 'A' + 1));
        return int64_t{a.bytes_per_sector} * a.sectors_per_cluster *
               (total ? a.total_clusters : a.available_clusters);
    }
};

} // namespace

TEST_F(DriveTableTest, ScanRecordsEveryKindOfDrive) {
    boot_pc();
    dos_select_drive(2);
    push_keys({kY, kY}); // F: total, then free
    scan_drives();
    EXPECT_EQ(dos_get_drive(), 2);

    struct Case {
        char letter;
        int16_t kind;
        uint8_t flags;
        int64_t total, free; // 0: what DOS reports
    };
    // -1 stands where no size is recorded: only C: and F:, the fixed drives, get figures. F: holds
    // 0x7FFFFFFF because Y was answered to both of its questions. G: is not in the profile, so it
    // has no flags.
    const Case cases[] = {
        {'A', kDriveRemovable, kDrivePresent, -1, -1},
        {'B', kDriveRemovable, kDrivePresent, -1, -1},
        {'C', kDriveFixed, kDrivePresent, 0, 0},
        {'D', kDriveRemovable, kDrivePresent | kDriveCdrom, -1, -1},
        {'E', kDriveUnknown, kDrivePresent | kDriveRemote, -1, -1},
        {'F', kDriveFixed, kDrivePresent, 0x7FFFFFFF, 0x7FFFFFFF},
        {'G', kDriveUnknown, 0, -1, -1},
    };
    for (const Case& c : cases) {
        const DriveInfo& d = drive_table(c.letter - 'A');
        EXPECT_EQ(d.kind, c.kind) << c.letter;
        EXPECT_EQ(d.drive_flags, c.flags) << c.letter;
        EXPECT_EQ(d.total, c.total ? c.total : dos_bytes(c.letter, true)) << c.letter;
        EXPECT_EQ(d.free, c.free ? c.free : dos_bytes(c.letter, false)) << c.letter;
        EXPECT_EQ(d.required, 0u);
        EXPECT_EQ(d.output_disks, nullptr);
        EXPECT_EQ(drive_is_present(c.letter), c.flags != 0) << c.letter;
        // Adding 32 makes the letter lower case: 'C' is 67, 'c' is 99.
        EXPECT_EQ(drive_is_present(static_cast<char>(c.letter + 32)), c.flags != 0) << c.letter;
    }
    EXPECT_GT(drive_table(2).free, 400000); // the configured free space, give or take a cluster
    EXPECT_LE(drive_table(2).free, 500000);
    // '@' comes just before 'A', one place below the first drive.
    EXPECT_FALSE(drive_is_present('@'));

    ASSERT_EQ(shown_lines(question_box).size(), 2u);
    EXPECT_EQ(shown_lines(question_box)[0], kDump);
}

TEST_F(DriveTableTest, OlderDosAnswersFewerQuestions) {
    struct Case {
        const char* version;
        int16_t c_kind;
        uint8_t e_flags;
    };
    const Case cases[] = {
        {"2.11", kDriveUnknown, kDrivePresent}, // neither IOCTL exists yet
        {"3.0", kDriveFixed, kDrivePresent},    // removable, but not yet remote
        {"3.10", kDriveFixed, kDrivePresent | kDriveRemote},
    };
    for (const Case& c : cases) {
        boot_pc(std::string("version = \"") + c.version + "\"\n");
        push_keys({kY, kY});
        scan_drives();
        EXPECT_EQ(drive_table(2).kind, c.c_kind) << c.version;
        EXPECT_EQ(drive_table(4).drive_flags, c.e_flags) << c.version;
        // A size is recorded only when the drive is known to be fixed, so under 2.11 C: has no
        // total above 0.
        EXPECT_EQ(drive_table(2).total > 0, c.c_kind == kDriveFixed) << c.version;
    }
}

TEST_F(DriveTableTest, RefusingToAssumeSpaceEndsTheRun) {
    boot_pc();
    // N refuses the assumption and Enter leaves the closing box. A direct read asks the question
    // too, without a scan before it.
    push_keys({kN, kEnter});
    EXPECT_EQ(run_to_exit([] { read_free_space('f'); }), 1);
    EXPECT_EQ(lines_at_wait(key_waits().back(), error_box), kTerminatedLines);
}

TEST_F(DriveTableTest, SpaceReadsOfAnAbsentDriveAndTheQuietFlag) {
    boot_pc();
    push_keys({kEsc});
    EXPECT_EQ(read_total_space('G'), -1);
    EXPECT_EQ(lines_at_wait(key_waits().at(0), error_box),
              (std::vector<std::string>{"Unable to access disk drive G:", "Press the [Esc] key..."}));

    set_space_quiet(true);
    EXPECT_EQ(read_total_space('G'), -1);
    EXPECT_EQ(read_free_space('F'), -1); // implausible: no dump, no question
    // The flag outlasts the calls, so it is cleared again. The count below is still 1: neither
    // quiet read waited for a key.
    set_space_quiet(false);
    EXPECT_EQ(key_waits().size(), 1u);

    // An index and a lower-case letter name the same drive.
    EXPECT_EQ(read_total_space(2), read_total_space('c'));
    EXPECT_EQ(read_free_space('C'), dos_bytes('C', false));
}

TEST_F(DriveTableTest, IndexOutsideTheTableIsFatal) {
    boot_pc();
    // The nearest numbers on either side of the valid range, 0 to 25.
    for (int index : {-1, 26}) {
        Ending end = run_to_end([&] { drive_table(index); });
        EXPECT_EQ(end.status, 1);
        EXPECT_EQ(end.err, "\n\nFATAL ERROR:Reference to drive_table() out of range\n\n");
    }
}

TEST_F(DriveTableTest, RemovableDrivesAreProbedForADisk) {
    boot_pc();
    push_keys({kY, kY});
    scan_drives();
    struct Case {
        int drive;
        int expected; // 1 stands for any nonzero answer
    };
    // A drive may be given as a letter in either case or as an index from 0, so 'b' and 1 are both
    // B:. A: has no disk in it; C: and E: are not removable and give a negative answer.
    const Case cases[] = {{'A', 1}, {'b', 0}, {1, 0}, {'C', -1}, {'E', -1}};
    for (const Case& c : cases) {
        int result = ckdrive_open(c.drive);
        EXPECT_EQ(result == 0 ? 0 : result < 0 ? -1 : 1, c.expected) << c.drive;
    }
    EXPECT_EQ(last_error_text(nullptr), nullptr); // the probe leaves no error behind
}

TEST_F(DriveTableTest, ProbingANumberThatIsNoDriveIsAScriptError) {
    boot_pc();
    push_keys({kEsc, kEnter});
    // 30 is neither a letter nor an index from 0 to 25.
    EXPECT_EQ(run_to_exit([] { ckdrive_open(30); }), 1);
    std::vector<std::string> lines = lines_at_wait(key_waits().at(0), error_box);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\"Invalid drive in ckdrive_open()\""), lines.end());
}
