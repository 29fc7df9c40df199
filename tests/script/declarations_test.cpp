/*
 * Runs define_project and define_disk over short texts and checks the project fields, the disk,
 * library and file records, the bytes charged to the output drive, and the messages of refused
 * scripts. The last test sends both blocks through compile, where selections made earlier in the
 * script decide which files are kept. Disk records, drive totals and an open library carry over
 * from one block to the next within a test, so several tests clear them between runs and one
 * relies on them.
 */
#include "decl_fixture.h"
#include "script/compiler.h"
#include "script/file_item.h"
#include "script/output_target.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class ProjectBlock : public DeclTest {};

TEST_F(ProjectBlock, FieldsFlagsDefaultGroupsAndAssignments) {
    // 70000 does not fit in 16 bits, so it also checks the width of the requirement. Group letters
    // and the directory are stored in upper case, and the directory gains a backslash at both
    // ends.
    Stop s = run("@Verify @Terse @Requires 70000 @Group = \"ab\"\n"
                 "@Name = \"Demo\" @Version = \"1.0\" @Subdir = \"tools\"\n@EndProject @After",
                 define_project);
    EXPECT_EQ(s.status, -1);
    EXPECT_EQ(project.flags, kProjectVerify | kProjectTerse);
    EXPECT_EQ(project.required_bytes, 70000u);
    EXPECT_STREQ(project.group_letters, "AB");
    EXPECT_STREQ(project.name_var->text, "Demo");
    EXPECT_STREQ(subdir->text, "\\TOOLS\\");

    // The default groups replace what was selected before.
    run("@Group = \"c\" @EndProject", define_project);
    EXPECT_STREQ(project.group_letters, "C");
}

TEST_F(ProjectBlock, GotoEndsTheBlockAndIsPushedBack) {
    bool jumped = false;
    // A true result tells the caller that the block was left by a jump. @Goto has to be readable
    // again so that the caller can carry it out. No @VERSION is set here, yet nothing is reported:
    // the check for missing fields belongs to @EndProject.
    Stop s = run("@Verify @Goto Later", [&](DosHandle h, Project& p) { jumped = define_project(h, p); });
    EXPECT_EQ(s.status, -1);
    EXPECT_TRUE(jumped);
    EXPECT_EQ(token(), kTokGoto);
}

TEST_F(ProjectBlock, RequiresHardDiskSetsBothVariables) {
    run("@Requires @HardDisk @EndProject", define_project);
    EXPECT_EQ(find_var("REQUIRES_HARDDISK")->int_value, 1);
    EXPECT_EQ(find_var("@ASSUMEHARDDISK")->int_value, 1);
    // The keyword takes the place of a number, so the requirement stays 0 and files may still
    // carry their own @Size.
    EXPECT_EQ(project.required_bytes, 0u);
}

TEST_F(ProjectBlock, Errors) {
    project.name_var->text = nullptr;
    struct Case {
        const char* script;
        std::vector<std::string> lines;
    };
    // The first three cases show the order of the checks at @EndProject: output drive, name,
    // version. 3000000000 is read as a signed 32-bit number, 3000000000 - 4294967296 =
    // -1294967296, and so is refused as too low.
    const Case cases[] = {
        {"\n@EndProject", expected(2, "@OUTDRIVE")},
        {"@Subdir = \"\\\\\"\n@EndProject", expected(2, "@NAME")},
        {"@Name = \"N\" @EndProject", expected(1, "@VERSION")},
        {"@Group = abc", expected(1, "the project default group(s)")},
        {"@Requires @Floppy", unexpected(1, "@FLOPPY")},
        {"@Requires\n", expected(2, "a project file space requirement number")},
        {"@Requires 12", expected(1, "a project file space requirement number")},
        {"@Requires -1 @EndProject", error_lines("-1 is too low for @Requires -- number must be at least 0")},
        {"@Requires -0x10 @EndProject", error_lines("-16 is too low for @Requires -- number must be at least 0")},
        {"@Requires 3000000000 @EndProject",
         error_lines("-1294967296 is too low for @Requires -- number must be at least 0")},
        {"@Prompt", unexpected(1, "@PROMPT")},
        {"@Verify", expected(1, "@ENDPROJECT")},
    };
    for (const Case& c : cases) {
        // A leading line break marks the case that must run without an output drive.
        outdrive->char_value = c.script[0] == '\n' ? 0 : 'C';
        Stop s = run(c.script, define_project);
        EXPECT_EQ(s.status, 1) << c.script;
        EXPECT_EQ(s.lines, c.lines) << c.script;
    }
}

class DiskBlock : public DeclTest {};

TEST_F(DiskBlock, LibrariesAndFilesInScriptOrder) {
    // Names are put in upper case, a library without an extension gets .RED, a drive letter before
    // a library path is removed, and the closing dot of Read.Me. goes.
    Stop s = disk("@Label = \"Disk one\"\n"
                  "@BeginLib DISK1\n@F main.exe @S 100\n@File Read.Me. @Size 20 @CRC 4660\n@EndLib\n"
                  "@BeginLib c:\\lib\\disk1.dat @F *.HLP @NoOverwrite @EndLib\n"
                  "@BeginLib lib\\disk2 @EndLib @EndDisk");
    ASSERT_EQ(s.status, -1);
    EXPECT_EQ(listing(), "|DISK1.RED: MAIN.EXE>= READ.ME>=;\\LIB\\DISK1.DAT: *.HLP>=;LIB\\DISK2.RED:;");
    // A further block adds its disk at the end of the list and leaves the first one as it was.
    disk("@BeginLib D3 @F X @EndLib @EndDisk");
    EXPECT_EQ(listing(), "|DISK1.RED: MAIN.EXE>= READ.ME>=;\\LIB\\DISK1.DAT: *.HLP>=;LIB\\DISK2.RED:;"
                         "|D3.RED: X>=;");

    const DiskDef& first = *project.disks;
    EXPECT_EQ(first.label, nullptr);
    const FileEntry& lib = *first.entries;
    EXPECT_EQ(lib.flags & kEntryKindMask, kEntryLibrary);
    const FileEntry& main = *lib.members;
    EXPECT_EQ(main.flags, kEntryMember);
    EXPECT_EQ(main.size, 100u);
    EXPECT_EQ(main.size2, 100u);
    EXPECT_EQ(main.overwrite, kTokOverwrite);
    const FileEntry& readme = *main.next;
    EXPECT_EQ(readme.flags, kEntryMember | kEntryVerify);
    EXPECT_EQ(readme.flags2, 0);
    const FileEntry& help = *lib.next->members;
    EXPECT_EQ(help.flags2, kEntry2Wild);
    EXPECT_EQ(help.overwrite, kTokNoOverwrite);
    // Sizes go to the fixed output drive.
    EXPECT_EQ(drive_table(2).required, 120u);
}

TEST_F(DiskBlock, GroupAndOptionFilters) {
    struct Case {
        const char* groups; // null: none selected
        std::vector<uint16_t> options;
        const char* items;
        bool selected;
    };
    // Letters within one @Group are alternatives: BD and AB share B. Separate @Group and @Option
    // items must all match, so A alone fails @Group A @Group B. A file without filters is kept
    // even when nothing is selected.
    const Case cases[] = {
        {"BD", {}, "@Group AB", true},
        {"D", {}, "@Group AB", false},
        {nullptr, {}, "@Group AB", false},
        {nullptr, {}, "", true},
        {"A", {}, "@Group a @Group BA", true},
        {"A", {}, "@Group A @Group B", false},
        {nullptr, {3, 4}, "@Option 3 @Option 4", true},
        {nullptr, {3}, "@Option 3 @Option 4", false},
        {"A", {3}, "@Group A @Option 3", true},
        {"A", {}, "@Group A @Option 3", false},
    };
    for (const Case& c : cases) {
        f_setgroups(project, 0, kSelFlush);
        set_option(project, 0, 0, kSelFlush);
        for (const char* g = c.groups; g && *g; ++g) f_setgroups(project, *g, kSelAdd);
        for (uint16_t n : c.options) option(project, n, kSelAdd);
        // The total grows with each block, so without this the check for 7 would fail from the
        // second kept file on.
        drive_table(2).required = 0;
        project.disks = nullptr;
        std::string script = std::string("@BeginLib L @F X.EXE @S 7 ") + c.items + " @EndLib @EndDisk";
        ASSERT_EQ(disk(script).status, -1) << c.items;
        EXPECT_EQ(project.disks->entries->members != nullptr, c.selected) << c.items;
        EXPECT_EQ(drive_table(2).required, c.selected ? 7u : 0u) << c.items;
    }
}

TEST_F(DiskBlock, Errors) {
    struct Case {
        const char* script;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"\n@F X", error_lines("All @File commands must be in the @BeginLib/@EndLib block for BINDLER")},
        {"@BeginLib A\n@BeginLib B", unexpected(2, "@BEGINLIB")},
        {"@EndLib", unexpected(1, "@ENDLIB")},
        {"@BeginLib A\n@EndDisk", expected(2, "@ENDLIB")},
        {"@BeginLib A\n", expected(2, "@ENDLIB")},
        {"@BeginLib @EndLib", expected(1, "a library filename")},
        {"@BeginLib A @F\n@S 1", expected(2, "a file name")},
        {"@BeginLib A @F X @S @O", expected(1, "a file size")},
        {"@BeginLib A @F X @Group @EndLib", expected(1, "group letter(s)")},
        {"@BeginLib A @F X @Out720K\\X @Out360K",
         unexpected(1, "@Outxxx commands are not in ascending order")},
        {"@BeginLib A @F X @O\\A @O\\B", unexpected(1, "@Outxxx commands are not in ascending order")},
        {"@BeginLib A @F X @Goto L", unexpected(1, "@GOTO")},
        {"@BeginLib A @F X @EndLib\n@Display", unexpected(2, "@DISPLAY")},
        {"@BeginLib A @F X @Option 65536 @EndLib",
         error_lines("65536 is too high for @OPTION -- number may be at most 65535")},
        {"@BeginLib A @F X @CRC 70000 @EndLib",
         error_lines("70000 is too high for @CRC -- number may be at most 65535")},
    };
    for (const Case& c : cases) {
        // Several cases stop with a library open. The lone @EndLib, for one, is refused because
        // none is open, although the case before it stopped inside A.
        reset_disk_state();
        Stop s = disk(c.script);
        EXPECT_EQ(s.status, 1) << c.script;
        EXPECT_EQ(s.lines, c.lines) << c.script;
    }
}

TEST_F(DiskBlock, SizesAreRefusedWhenTheProjectGivesItsRequirement) {
    project.required_bytes = 5000;
    // Each run that stops inside a library leaves it open; the next one starts afresh.
    EXPECT_EQ(disk("@BeginLib A @F X @F Y @EndLib @EndDisk").status, -1); // no sizes: fine
    EXPECT_EQ(drive_table(2).required, 0u);
    // The refusal waits until the entry has been read to its end. In the last case @Group Q comes
    // after the size and still drops the file before the size can matter.
    Stop s = disk("@BeginLib A @F X\n@S 3 @EndLib");
    EXPECT_EQ(s.lines, unexpected(2, "@Size commands cannot be used when @Requires is specified"));
    reset_disk_state();
    // A dropped file may carry a size.
    EXPECT_EQ(disk("@BeginLib A @F X @S 3 @Group Q @EndLib @EndDisk").status, -1);
}

TEST_F(DiskBlock, GotoLeavesTheBlockAndALibraryGoesOnWhenJumpedBackInto) {
    bool jumped = false;
    // A @Goto between entries leaves the block (inside an entry it is not allowed).
    Stop s = run("@BeginLib A @F ONE\n@EndLib @Goto Away",
                 [&](DosHandle h, Project& p) { jumped = define_disk(h, p); });
    EXPECT_EQ(s.status, -1);
    EXPECT_TRUE(jumped);
    EXPECT_EQ(token(), kTokGoto);

    reset_disk_state();
    project.disks = nullptr;
    // Leaves library B open in disk_state. The next block can therefore start with @F and no
    // @BeginLib, provided that nothing resets the state in between. That block also adds a disk of
    // its own, which stays empty and shows as the last bar of the listing.
    run("@BeginLib A @F ONE @EndLib @BeginLib B\n@Goto Inside", define_disk);
    // Back at a label inside library B: its files are linked into it.
    EXPECT_EQ(disk("@F TWO @F THREE @EndLib @EndDisk").status, -1);
    EXPECT_EQ(listing(), "|A.RED: ONE>=;B.RED: TWO>= THREE>=;|");
}

} // namespace

namespace {

class WholeScript : public DeclTest {};

// The blocks as the compiler's main loop meets them: the project's default groups and the options a
// built-in sets decide, in script order, which files of the disk block are kept.
TEST_F(WholeScript, SelectionsMadeBeforeTheDiskBlockFilterItsFiles) {
    register_selection_builtins(project);
    insert_var(project, "@IMMEDIATE", kVarInteger, 0);
    outdrive->char_value = 0;
    // With group A and option 3 selected, MAIN.EXE has no filter and stays, EXTRA.DAT fails on
    // group B, DOC.TXT passes both tests and OLD.TXT fails on option 4. The drive is charged 100 +
    // 10 = 110.
    const std::string script = "@DefineProject @Name = \"Demo\" @Version = \"1\" @OutDrive = c\n"
                               "@Subdir = \"app\" @Group = \"a\" @EndProject\n"
                               "@SetOption(3)\n"
                               "@DefineDisk @BeginLib DISK1\n"
                               "@F MAIN.EXE @S 100\n"
                               "@F EXTRA.DAT @S 50 @Option 3 @Group B\n"
                               "@F DOC.TXT @S 10 @Option 3 @Group AB\n"
                               "@F OLD.TXT @S 10 @Option 4\n"
                               "@EndLib @EndDisk\n";
    char header[32];
    // The size counts the header itself: 12 characters, five digits and two line-end characters
    // make 19. The fixed five digits keep that length the same for any script of this size. The RR
    // added below is not counted, so compiling ends before it.
    std::snprintf(header, sizeof header, "@ScriptSize %05zu\n\r", script.size() + 19);
    next_case();
    open_script(header + script + "RR");
    EXPECT_EQ(stop_of([&] { compile(handle, project); }).status, -1);
    EXPECT_EQ(listing(), "|DISK1.RED: MAIN.EXE>= DOC.TXT>=;");
    EXPECT_EQ(drive_table(2).required, 110u);
}

} // namespace
