/*
 * Exercises the block that asks for the output drive, from the list it offers to the variable it
 * fills. A test sets up a machine with start_pc, runs get_out_drive over a short script with its
 * keys queued in advance, and then looks at the key waits, which hold the screen as it was when a
 * key was wanted. The block returns, leaves by @Goto or ends the run; the letter chosen is read
 * from the drive variable and the kind of the drive from drive_table.
 */
#include "input_support.h"
#include "script/input_drive.h"

using namespace input_keys;

namespace {

class OutDriveTest : public InputTest {
  protected:
    // A: floppy without a disk, B: floppy, C: hard disk, D: CD-ROM, E: network.
    void start_mixed_pc() {
        start_pc({{'A', DriveKind::Removable, true},
                  {'B', DriveKind::Removable},
                  {'C'},
                  {'D', DriveKind::CdRom},
                  {'E', DriveKind::Remote}});
    }
    std::vector<std::string> offered(int wait = 0) {
        const KeyWait& w = key_waits()[size_t(wait)];
        std::vector<std::string> rows = list_rows(w, 34, 12, 11);
        // Items begin with a blank, so an empty row or one beginning with another character lies
        // past the end of the list. Cutting rows at i also ends the loop, since its limit is read
        // anew each time.
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].empty() || rows[i][0] != ' ') rows.resize(i);
        return rows;
    }
};

std::vector<std::string> drives(const std::string& letters) {
    std::vector<std::string> out;
    for (char c : letters) out.push_back(std::string("  Drive ") + c + ":");
    return out;
}

} // namespace

TEST_F(OutDriveTest, PreselectsTheLastDriveNotAboveTheTarget) {
    start_pc({{'A', DriveKind::Removable, true}, {'C'}, {'D'}});
    // The list is A, C, D, Y: target X lies between D and Y and gives row 2, B falls back to A in
    // row 0, and 0, which is no letter at all, also gives the first row.
    struct Case {
        uint8_t target;
        int row;
    } cases[] = {{'X', 2}, {'C', 1}, {'B', 0}, {0, 0}};
    for (const Case& c : cases) {
        next_case();
        project.outdrive_var->char_value = c.target;
        EXPECT_EQ(run_block(get_out_drive, "\r\nWhere to?\r\n@EndOutDrive", {kEnter}), -1);
        ASSERT_EQ(key_waits().size(), 1u);
        EXPECT_EQ(offered(), drives("ACDY")); // Y: is the network drive of the program
        EXPECT_EQ(highlighted(key_waits()[0], 34), c.row) << c.target;
        EXPECT_EQ(project.outdrive_var->char_value, "ACD"[c.row]);
        EXPECT_EQ(key_waits()[0].rows[2].substr(1, 9), "Where to?");
        EXPECT_FALSE(left_by_goto);
    }
}

TEST_F(OutDriveTest, SuppressRemovesAndRestoresDrivesByLetterAndMask) {
    start_mixed_pc();
    struct Case {
        const char* items;
        // Items act in the order written, 0 removing and 1 restoring. After E and C are gone, (1,
        // 4) brings back E, which the mask 4 covers, as (0, 4) shows by removing E and Y; C stays
        // out, which leaves ABDEY.
        const char* offered;
    } cases[] = {
        {"@Suppress B", "ACDEY"},
        {"@Suppress(C)", "ABDEY"},
        {"@Suppress(0, 1)", "CEY"},
        {"@Suppress(0, 2)", "ABD"},
        {"@Suppress(0,16)", "ABCEY"},
        {"@Suppress(0, 4)", "ABCD"},
        {"@Suppress E @Suppress C @Suppress(1, 4)", "ABDEY"},
        {"@Suppress(0, 63) @Suppress(1, 8)", "ABCD"},
        {"@Suppress(0, 32) @Prompt = \"dropped\"", "D"},
    };
    for (const Case& c : cases) {
        next_case();
        // Without a target the bar starts on the first row, so Enter must give the first letter of
        // the expected list.
        project.outdrive_var->char_value = 0;
        // Enter takes the first drive offered; A: has no disk yet and is taken as it is.
        EXPECT_EQ(run_block(get_out_drive, std::string(c.items) + " @EndOutDrive", {kEnter}), -1) << c.items;
        ASSERT_FALSE(key_waits().empty()) << c.items;
        EXPECT_EQ(offered(), drives(c.offered)) << c.items;
        EXPECT_EQ(project.outdrive_var->char_value, c.offered[0]);
    }
}

TEST_F(OutDriveTest, ADriveVariableNamedFirstIsTheTarget) {
    start_pc({{'C'}, {'D'}});
    Variable* other = insert_var(project, "@TARGET", kVarDrive, 0);
    project.outdrive_var->char_value = 'C';
    // The bar starts on C:, so Down reaches D:. The choice goes to the named variable, and
    // @OUTDRIVE keeps its C.
    EXPECT_EQ(run_block(get_out_drive, " @Target\r\n@EndOutDrive", {kDown, kEnter}), -1);
    EXPECT_EQ(other->char_value, 'D');
    EXPECT_EQ(project.outdrive_var->char_value, 'C');
    // A keyword there is an item of the body.
    EXPECT_EQ(run_block(get_out_drive, " @Suppress C @EndOutDrive", {kEnter}), -1);
    EXPECT_EQ(project.outdrive_var->char_value, 'D');
}

TEST_F(OutDriveTest, ReportsWrongItemsWithTheirLine) {
    start_mixed_pc();
    struct Case {
        const char* script;
        std::vector<std::string> lines;
    } cases[] = {
        {"\r\n@Suppress 5", expected(2, "5 as a parameter to @Suppress")},
        {"@Suppress()", expected(1, "Either drive letter or mask")},
        {"@Suppress(0)", expected(1, "Either drive letter or mask")},
        {"\r\n\r\n@Suppress(5, 1)", expected(3, "Drive letter between 'A' and 'Z'")},
        {"Text\r\nmore\r\n", unexpected(3, "end of file")},
        {"@Set A", unexpected(1, "@SET")},
    };
    for (const Case& c : cases) {
        next_case();
        Stop s = stop_block(get_out_drive, c.script);
        EXPECT_EQ(s.status, 1) << c.script;
        EXPECT_EQ(s.lines, c.lines) << c.script;
    }
}

TEST_F(OutDriveTest, EscEndsTheRun) {
    start_pc({{'C'}});
    EXPECT_EQ(run_block(get_out_drive, "@EndOutDrive", {kEsc, kEnter}), 0);
    EXPECT_EQ(lines_at_wait(key_waits().back(), notice_box)[0], "Execution terminated.");
}

TEST_F(OutDriveTest, GotoLeavesWithoutAsking) {
    start_pc({{'C'}});
    EXPECT_EQ(run_block(get_out_drive, "Text @Goto Later @EndOutDrive"), -1);
    EXPECT_TRUE(left_by_goto);
    EXPECT_TRUE(key_waits().empty());
    // The keyword is still there to be read, so whoever called the block can go on to carry out
    // the jump.
    EXPECT_EQ(token(), kTokGoto);
}

TEST_F(OutDriveTest, ADriveOfUnknownKindAsksForItsDiskType) {
    start_pc({{'C'}, {'E', DriveKind::Remote}});
    // Two keys choose E: and two more choose Floppy Disk. Each key has its own wait, so wait 2 is
    // the first picture of the question, before its Down key.
    EXPECT_EQ(run_block(get_out_drive, "@EndOutDrive", {kDown, kEnter, kDown, kEnter}), -1);
    ASSERT_EQ(key_waits().size(), 4u);
    const KeyWait& question = key_waits()[2];
    EXPECT_EQ(question.rows[2].substr(18),
              "  Please select the disk type of output disk E:" + std::string(15, ' '));
    EXPECT_EQ(question.rows[10].substr(1, 75),
              "  If you are installing onto a hard disk, RAM disk, or other NON-REMOVABLE ");
    EXPECT_EQ(question.rows[13].substr(1, 31), "  please select \"Floppy Disk\". ");
    EXPECT_EQ(list_rows(question, 33, 15, 2), (std::vector<std::string>{"  Hard Disk", "  Floppy Disk"}));
    EXPECT_EQ(highlighted(key_waits()[2], 33), 0);
    EXPECT_EQ(drive_table('E' - 'A').kind, kDriveRemovable);
    EXPECT_EQ(project.outdrive_var->char_value, 'E');
}

TEST_F(OutDriveTest, AssumeHardDiskAnswersTheDiskTypeQuestion) {
    struct Case {
        // A positive value answers fixed disk and a negative one removable, here 1 and -3; the 0
        // set by the fixture leaves the question to the user, as in the test before.
        int32_t assume;
        int16_t kind;
    } cases[] = {{1, kDriveFixed}, {-3, kDriveRemovable}};
    for (const Case& c : cases) {
        next_case();
        // A new machine in each round makes the kind of E: unknown again; a kind already settled
        // would be kept.
        start_pc({{'C'}, {'E', DriveKind::Remote}});
        find_var("@ASSUMEHARDDISK")->int_value = c.assume;
        ask_disk_type(project, 'E');
        EXPECT_TRUE(key_waits().empty());
        EXPECT_EQ(drive_table('E' - 'A').kind, c.kind);
    }
    // A known kind is kept.
    ask_disk_type(project, 'E');
    EXPECT_EQ(drive_table('E' - 'A').kind, kDriveRemovable);
}

TEST_F(OutDriveTest, ADriveWithoutAccessIsRefusedUntilAnotherIsChosen) {
    set_space_quiet(true); // D: then has no readable size, and no question about it
    start_pc({{'C'}, {'D', DriveKind::Fixed, true}});
    // Down and Enter choose D:, the next Enter closes the refusal, and Up and Enter take C: from
    // the list, which is still open.
    EXPECT_EQ(run_block(get_out_drive, "@EndOutDrive", {kDown, kEnter, kEnter, kUp, kEnter}), -1);
    set_space_quiet(false);
    std::vector<std::string> refusal;
    for (const KeyWait& w : key_waits())
        if (refusal.empty()) refusal = lines_at_wait(w, notice_box);
    EXPECT_EQ(refusal,
              (std::vector<std::string>{"You do not appear to have the minimum access rights to",
                                        "drive D: which are required for installation.", "",
                                        "Press the [Esc] key to abort, any other key to continue..."}));
    EXPECT_EQ(project.outdrive_var->char_value, 'C');
}
