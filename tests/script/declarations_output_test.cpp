/*
 * Checks how the output text of a file entry becomes a name, a drive and an absolute flag, and how
 * the space of the files is charged to drives and their output disks. OutputSpec runs parse_out
 * alone, while the other fixtures work on whole disk blocks, so that choosing between alternatives
 * and charging take part as well. Results are read back from the entry, project.disks and
 * drive_table, which keep their contents within a test, so whatever runs twice must clear or allow
 * for what the first run left.
 */
#include "decl_fixture.h"
#include "platform/dos/drive_table.h"
#include "script/output_target.h"

#include <string>
#include <vector>

namespace {

class OutputSpec : public DeclTest {
  protected:
    FileEntry entry{};
    char name[16] = "MAIN.EXE";

    // parse_out over the text for a fresh MAIN.EXE entry.
    Stop parse(const std::string& text, bool absolute = false) {
        entry = FileEntry{};
        entry.name = name;
        disk_state.abs_output = absolute;
        return run(text, [&](DosHandle h, Project& p) { parse_out(h, p, entry); });
    }
};

TEST_F(OutputSpec, PathsAndTheirClass) {
    struct Case {
        const char* text;
        const char* out_name; // "=" for the entry's own name text
        bool absolute;
    };
    // The project directory behind these results is C:\APP. A path inside it is shortened to the
    // part below it, as C:sub\* shows with SUB\MAIN, while d:x.txt finds the same directory on
    // another drive and becomes D:\APP\X.TXT, absolute. A * is filled from the matching half of
    // MAIN.EXE: *.bak gives MAIN.BAK, NEW.* gives NEW.EXE, and a lone * gives MAIN without an
    // extension.
    const Case cases[] = {
        {"\\bin\\*.bak ", "C:\\BIN\\MAIN.BAK", true},
        {"NEW.* ", "NEW.EXE", false},
        {"\\APP\\MAIN.EXE ", "=", false},
        {" \\X", "=", false}, // a blank right after the keyword: the project directory, same name
        {"", "=", false},
        {"@SUBDIR\\sub\\*.* ", "SUB\\MAIN.EXE", false},
        {"@OUTDRIVE:\\APP\\X ", "X", false},
        {"C:sub\\* ", "SUB\\MAIN", false},
        {"D:\\DATA\\* ", "D:\\DATA\\MAIN", true},
        {"d:x.txt ", "D:\\APP\\X.TXT", true},
        {"\\\\TOP\\\\\\X ", "C:\\TOP\\X", true},
        {"@@X ", "@X", false},
        {"x,y", "X", false},
        {"A~(1)_{2}!#$%&'^`.Z\n", "A~(1)_{2}!#$%&'^`.Z", false},
        {"\"Disk 2\" :\\BIG\\*", "C:\\BIG\\MAIN", true},
    };
    for (const Case& c : cases) {
        Stop s = parse(c.text);
        ASSERT_EQ(s.status, -1) << c.text;
        if (std::string(c.out_name) == "=")
            EXPECT_EQ(entry.out_name, entry.name) << c.text;
        else
            EXPECT_STREQ(entry.out_name, c.out_name) << c.text;
        EXPECT_EQ((entry.flags & kEntryAbsolute) != 0, c.absolute) << c.text;
    }
    parse("\"Disk 2\" :\\BIG\\*");
    EXPECT_STREQ(entry.disk_label, "Disk 2");
    EXPECT_EQ(drive_table(2).output_disks, nullptr); // a fixed disk receives no output disks
    // The character that ends the output text is left for the next reader.
    parse("x,y");
    // A comma has no code of its own; the lexer returns it as kTokName with the comma as its text.
    EXPECT_EQ(token(), kTokName);
    EXPECT_STREQ(lexer.token_text, ",");
}

TEST_F(OutputSpec, Errors) {
    struct Case {
        const char* text;
        bool absolute;
        std::vector<std::string> lines;
    };
    // Kept in a variable because Case stores only the pointer from c_str(), which is valid as long
    // as this string lives.
    const std::string long_text(500, 'X');
    const Case cases[] = {
        {"AB:", false, unexpected(1, ":")},
        {"\\X\\*", true, unexpected(1, "* used with @OutAbs")},
        {"@SUBDIR\\X", true, unexpected(1, "Subdirectory variable used with @OutAbs")},
        {"X@OUTDRIVE:", false, unexpected(1, "output drive \":\"")},
        {"@OUTDRIVE\\X", false, unexpected(1, "output drive \":\"")},
        {"@NAME", false, unexpected(1, "@NAME")},
        {"@Goto", false, unexpected(1, "@GOTO")},
        {"@NOSUCH", false, unexpected(1, "@NOSUCH")},
        {"\"L\" X", false, expected(1, ":")},
        {long_text.c_str(), false, error_lines("String too long: parse_out")},
    };
    for (const Case& c : cases) {
        Stop s = parse(c.text, c.absolute);
        EXPECT_EQ(s.status, 1) << c.text;
        EXPECT_EQ(s.lines, c.lines) << c.text;
    }
    // One character fewer than the failing case: 499 and a closing blank still pass, so 500 is the
    // first length refused.
    EXPECT_EQ(parse(long_text.substr(1) + " ").status, -1);
}

TEST_F(OutputSpec, AbsentDriveEndsTheRun) {
    Stop s = parse("E:\\X ");
    EXPECT_NE(s.status, -1);
    EXPECT_EQ(s.lines, (std::vector<std::string>{"The output drive letter E: does not exist",
                                                 "and the install script specified that one",
                                                 "or more files are to be installed onto this drive.",
                                                 "The installation process cannot continue.", "",
                                                 "Press the [Esc] key..."}));
}

class Alternatives : public DeclTest {
  protected:
    // The output name of the one file of a disk block, or "dropped".
    std::string chosen(const std::string& items) {
        // One test calls chosen() several times, so the disks of the previous call must go first.
        // The list of A: and its current disk are cleared together, or the current pointer would
        // refer to a disk that is no longer listed.
        reset_disk_state();
        project.disks = nullptr;
        drive_table(0).output_disks = drive_table(0).current_output_disk = nullptr;
        Stop s = disk("@BeginLib L @F MAIN.EXE " + items + " @EndLib @EndDisk");
        EXPECT_EQ(s.status, -1) << items;
        // A file for which no alternative fits is left out without stopping the run, hence the
        // null check even after a status of -1.
        FileEntry* f = project.disks ? project.disks->entries->members : nullptr;
        return f ? f->out_name : "dropped";
    }
};

TEST_F(Alternatives, TheLargestThresholdTheDiskHolds) {
    // A 1.44 MB disk holds 1,457,664 bytes: less than 1430 KB.
    EXPECT_EQ(drive_table(0).total, -1); // not read until an entry needs it
    // At 1024 bytes to the K, 1440K is 1,474,560 bytes, more than the 1,457,664 of the disk, so
    // the 0K alternative stays.
    EXPECT_EQ(chosen("@Out0K\"D\":A:\\SMALL\\* @Out1440K\"D\":A:\\BIG\\*"), "A:\\SMALL\\MAIN");
    EXPECT_EQ(drive_table(0).total, 1457664);
    EXPECT_EQ(chosen("@Out0K\"D\":A:\\SMALL\\* @Out1M\"D\":A:\\BIG\\*"), "A:\\BIG\\MAIN");
    // The middle one wins here: 720K is 737,280 bytes and fits, 1440K does not, so neither the
    // first nor the last place in the script decides.
    EXPECT_EQ(chosen("@Out\"D\":A:\\SMALL\\* @Out720K\"D\":A:\\M\\* @Out1440K\"D\":A:\\BIG\\*"),
              "A:\\M\\MAIN");
    EXPECT_EQ(chosen("@Out1440K\"D\":A:\\BIG\\*"), "dropped");
    EXPECT_EQ(chosen("@Out30M\\BIG\\* @Decompress"), "C:\\BIG\\MAIN");
    EXPECT_EQ(chosen("@AppendTo\\LOG.TXT"), "C:\\LOG.TXT");
    EXPECT_EQ(project.disks->entries->members->flags & kEntryAppend, kEntryAppend);

    // A rejected alternative leaves no output disk behind.
    chosen("@Out0K\"S\":A:\\SMALL\\* @Out1440K\"B\":A:\\BIG\\*");
    DriveInfo& a = drive_table(0);
    ASSERT_NE(a.output_disks, nullptr);
    EXPECT_STREQ(a.output_disks->label, "S");
    EXPECT_EQ(a.output_disks->next, nullptr);
    EXPECT_EQ(a.current_output_disk, a.output_disks);
    EXPECT_STREQ(project.disks->entries->members->disk_label, "S");
}

TEST_F(Alternatives, ADriveWithoutADiskIsAskedFor) {
    drive_set_no_disk(0, true);
    next_case();
    open_script("@BeginLib L @F X @O\"D\":A:\\X @EndLib @EndDisk");
    Stop s = stop_of([&] { define_disk(handle, project); }, question_box);
    EXPECT_NE(s.status, -1);
    EXPECT_EQ(s.lines, (std::vector<std::string>{"Please place a blank, formatted disk in drive A:",
                                                 "Continue installation: Ok or Cancel (O/C)?"}));
}

class OutputDisks : public DeclTest {
  protected:
    // Sizes add up per disk: X 5 and W 2 make 7 on the first disk, Y 7 and Z 1 make 8 on Disk 2,
    // and R 4 lands on Disk 3. Z names no label and stays on the disk of Y; W returns to the first
    // disk by its label.
    const char* script = "@BeginLib L\n"
                         "@F X @S 5\n"
                         "@F Y @S 7 @O\"Disk 2\":\n"
                         "@F Z @S 1\n"
                         "@F W @S 2 @O\"PAKVERO Drive A: first disk\": \n"
                         "@F P @O\"Disk 3\": @Group Q\n"
                         "@F R @S 4 @O\\R\n"
                         "@EndLib @EndDisk";
};

TEST_F(OutputDisks, LabelsGatherTheFilesOfEachDisk) {
    outdrive->char_value = 'A';
    ASSERT_EQ(disk(script).status, -1);
    EXPECT_EQ(listing(), "|L.RED: X>= [PAKVERO Drive A: first disk] Y>= [Disk 2] Z>= "
                         "W>= [PAKVERO Drive A: first disk] R>A:\\R [Disk 3];");
    // The dropped P still made its disk the current one; R, which follows with P's label, goes onto it.
    DriveInfo& a = drive_table(0);
    std::string disks;
    for (OutputDisk* d = a.output_disks; d; d = d->next)
        disks += std::string(d->label) + "=" + std::to_string(d->required) + ";";
    // New disks are put at the head of the list, so it reads from the last one created to the
    // first.
    EXPECT_EQ(disks, "Disk 3=4;Disk 2=8;PAKVERO Drive A: first disk=7;");
    EXPECT_EQ(a.current_output_disk, a.output_disks);
    // Space on a removable drive is counted on its output disks, and the drive's own sum stays at
    // zero.
    EXPECT_EQ(a.required, 0u);
}

TEST_F(OutputDisks, HardDiskRequirementUsesNone) {
    outdrive->char_value = 'A';
    find_var("REQUIRES_HARDDISK")->int_value = 1;
    ASSERT_EQ(disk(script).status, -1);
    EXPECT_EQ(drive_table(0).output_disks, nullptr);
    // With no output disks the drive itself is charged for everything: 5 + 7 + 1 + 2 + 4 = 19.
    EXPECT_EQ(drive_table(0).required, 19u);
}

TEST_F(OutputDisks, EachRemovableDriveGetsItsFirstDisk) {
    // The once-per-run default went to C:, a fixed disk; A: gets its first disk when charged.
    ASSERT_EQ(disk("@BeginLib L @F X @S 3 @EndLib @EndDisk").status, -1);
    outdrive->char_value = 'A';
    ASSERT_EQ(disk("@BeginLib L @F Y @S 4 @EndLib @EndDisk").status, -1);
    DriveInfo& a = drive_table(0);
    ASSERT_NE(a.current_output_disk, nullptr);
    EXPECT_STREQ(a.current_output_disk->label, "PAKVERO Drive A: first disk");
    EXPECT_EQ(a.current_output_disk->required, 4u);
    EXPECT_EQ(drive_table(2).required, 3u);
}

} // namespace

namespace {

TEST_F(OutputDisks, AnUnknownDriveIsAskedItsDiskTypeOnce) {
    find_var("@ASSUMEHARDDISK")->int_value = -1; // answers the question: floppy disk
    DriveInfo& r = drive_table('R' - 'A');
    ASSERT_EQ(r.kind, kDriveUnknown);
    ASSERT_EQ(disk("@BeginLib L @F X @S 3 @O\"N1\":R:\\X @EndLib @EndDisk").status, -1);
    EXPECT_EQ(r.kind, kDriveRemovable);
    ASSERT_NE(r.current_output_disk, nullptr);
    EXPECT_EQ(r.current_output_disk->required, 3u);

    // The variable still holds -1, so a second question would make the drive removable again; a
    // kind that stays unknown proves there was none.
    r.kind = kDriveUnknown;
    ASSERT_EQ(disk("@BeginLib L @F Y @O\"N1\":R:\\Y @EndLib @EndDisk").status, -1);
    EXPECT_EQ(r.kind, kDriveUnknown); // settled once: not asked again
}

} // namespace
