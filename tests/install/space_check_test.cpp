#include "files/drive_table.h"
#include "files/files_fixture.h"
#include "install/space_check.h"
#include "script/variables.h"

#include <cstring>

using namespace answer_keys;

namespace {

// The compiler's lists, built by hand: one disk, one library, its members.
struct Declared {
    Variable outdrive{};
    Variable subdir{};
    Project project{};
    DiskDef disk{};
    FileEntry library{};
    std::vector<std::unique_ptr<FileEntry>> members;

    Declared() {
        outdrive.type = kVarDrive;
        outdrive.char_value = 'C';
        subdir.type = kVarDir;
        subdir.text = const_cast<char*>("\\APP\\");
        project.outdrive_var = &outdrive;
        project.subdir_var = &subdir;
        project.disks = &disk;
        disk.entries = &library;
        library.name = const_cast<char*>("SETUP.RED");
        library.flags = kEntryLibrary;
    }
    // out: a name in the project directory, or a full path (then the entry is absolute).
    FileEntry& add(const char* out, const char* label = nullptr) {
        members.push_back(std::make_unique<FileEntry>());
        FileEntry& e = *members.back();
        e.flags = kEntryMember;
        e.name = const_cast<char*>(out);
        if (std::strchr(out, ':')) {
            e.out_name = const_cast<char*>(out);
            e.flags |= kEntryAbsolute;
        }
        e.disk_label = const_cast<char*>(label);
        if (members.size() > 1) members[members.size() - 2]->next = &e;
        library.members = members.front().get();
        return e;
    }
};

// Linked into the table by hand: a record from the checked allocator would not outlive the first test
// whose run ends, since the end of a run releases every block.
Variable& requires_harddisk() {
    static char name[] = "REQUIRES_HARDDISK";
    static Variable var{};
    if (!find_var(name)) {
        var.type = kVarInteger;
        var.name = name;
        uint16_t bucket = variable_hash(name);
        var.next = variable_table.heads[bucket];
        variable_table.heads[bucket] = &var;
    }
    return var;
}

struct SpaceCheckTest : FilesTest {
    Declared d;

    void SetUp() override {
        for (const char* f : {"b", "c/APP", "d", "f"}) folder(f);
        host_file("c/APP/MAIN.EXE", std::string(10000, 'm'));
        host_file("d/TOOLS.COM", std::string(500, 't'));
        host_file("b/README.TXT", std::string(300, 'r'));
        boot("[drives.B]\npath = \"@/b\"\nkind = \"removable\"\ncapacity = 360000\nfree = 1000\n"
             "[drives.C]\npath = \"@/c\"\ncapacity = 1000000\nfree = 20000\n"
             "[drives.D]\npath = \"@/d\"\ncapacity = 1000000\nfree = 90000\n"
             "[drives.F]\npath = \"@/f\"\n"
             "registers = { ax = 0x0400, bx = 0x0010, cx = 0x0200, dx = 0x0020 }\n");
        requires_harddisk().int_value = 0;
        push_keys({kY, kY}); // F: is assumed to have room
        scan_drives();
        key_waits().clear();
        d.add("MAIN.EXE");
        d.add("NEW.DAT");
        d.add("D:\\TOOLS.COM");
    }
    void TearDown() override {
        requires_harddisk().int_value = 0;
        FilesTest::TearDown();
    }
    static int32_t free_of(char letter) { return drive_table(letter - 'A').free; }

    // The shortage report of a check that must fail, and its "Execution terminated." after Esc.
    std::vector<std::string> shortage() {
        push_keys({kEsc, kEnter});
        EXPECT_EQ(run_to_exit([&] { check_space(d.project); }), 1);
        EXPECT_EQ(key_waits().size(), 2u);
        EXPECT_EQ(lines_at_wait(key_waits().back(), error_box), kTerminatedLines);
        return key_waits().empty() ? std::vector<std::string>{}
                                   : lines_at_wait(key_waits().front(), error_box);
    }
    static std::vector<std::string> report(char letter, uint32_t minimum, int32_t free,
                                           uint32_t overwritten) {
        auto line = [](const char* format, auto... args) {
            char text[120];
            std::snprintf(text, sizeof text, format, args...);
            return std::string(text);
        };
        return {
            line("The disk in output drive %c: does not have enough space.", letter),
            "",
            line("The minimum required free space is %lu bytes.", static_cast<unsigned long>(minimum)),
            line("Drive %c: has only %lu bytes currently free,", letter, static_cast<unsigned long>(free)),
            line("plus %lu bytes of files that will be overwritten.",
                 static_cast<unsigned long>(overwritten)),
            "Press the [Esc] key..."};
    }
};

} // namespace

TEST_F(SpaceCheckTest, FilesToBeReplacedCountAsRoom) {
    int32_t free = free_of('C');
    ASSERT_GT(free, 0);
    // MAIN.EXE replaces 10,000 bytes: the new files may need that much more than is free.
    drive_table(2).required = static_cast<uint32_t>(free) + 10000;
    check_space(d.project);
    EXPECT_TRUE(key_waits().empty());
    EXPECT_EQ(drive_table(2).overwritten, 10000u);
    EXPECT_EQ(drive_table(3).overwritten, 500u); // the absolute entry counts on its own drive

    drive_table(2).required += 1;
    EXPECT_EQ(shortage(), report('C', static_cast<uint32_t>(free) + 10001, free, 10000));
}

TEST_F(SpaceCheckTest, RecountingDoesNotAddUp) {
    count_overwritten(d.project, -1);
    count_overwritten(d.project, -1);
    EXPECT_EQ(drive_table(2).overwritten, 10000u);
    count_overwritten(d.project, 2);
    EXPECT_EQ(drive_table(2).overwritten, 10000u);
    EXPECT_EQ(check_file(d.project, *d.members[0], 2), 10000);
    EXPECT_EQ(check_file(d.project, *d.members[1], 2), -1); // nothing to replace
    EXPECT_EQ(check_file(d.project, *d.members[2], 2), -1); // another drive: not counted
    EXPECT_EQ(drive_table(2).overwritten, 20000u);
}

TEST_F(SpaceCheckTest, ProjectRequirementChecksOnlyTheOutputDrive) {
    int32_t free = free_of('C');
    d.project.required_bytes = static_cast<uint32_t>(free) + 10000;
    drive_table(3).required = 0x7FFFFFFF; // per-drive sums are not looked at
    check_space(d.project);
    EXPECT_TRUE(key_waits().empty());

    d.project.required_bytes += 1;
    EXPECT_EQ(shortage(), report('C', d.project.required_bytes, free, 10000));
}

TEST_F(SpaceCheckTest, RemovableDrivesAreCheckedOnlyWhenAHardDiskIsRequired) {
    drive_table(1).required = 50000;
    check_space(d.project);
    EXPECT_TRUE(key_waits().empty());

    requires_harddisk().int_value = 1;
    EXPECT_EQ(shortage(), report('B', 50000, free_of('B'), 0));
}

TEST_F(SpaceCheckTest, AssumedSpaceLetsAnyNeedThrough) {
    drive_table(5).required = 0xFFFFFFFF;
    drive_table(5).overwritten = 0;
    push_keys({kY});
    // F: answers implausibly again when its free space is read for the check.
    check_space(d.project);
    EXPECT_EQ(drive_table(5).free, 0x7FFFFFFF);
}

TEST_F(SpaceCheckTest, OutputDisksCountOnlyTheFilesOfTheirLabel) {
    OutputDisk first{const_cast<char*>("Disk 1"), 0, 0, nullptr};
    drive_table(1).current_output_disk = &first;
    Declared on_b;
    on_b.outdrive.char_value = 'B';
    on_b.subdir.text = const_cast<char*>("\\");
    on_b.add("README.TXT", "disk 1"); // the same label in another case
    count_overwritten(on_b.project, 1);
    EXPECT_EQ(first.overwritten, 300u);
    EXPECT_EQ(drive_table(1).overwritten, 0u);

    on_b.members[0]->disk_label = const_cast<char*>("Disk 2");
    count_overwritten(on_b.project, 1);
    EXPECT_EQ(first.overwritten, 0u);
}
