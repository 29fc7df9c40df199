/*
 * Checks what create_builtins leaves behind on a machine with a hard disk C: and a CD-ROM drive
 * D:. boot_pc prepares the folders, the profile and an empty variable table, then one call fills
 * the table and the project record, which the test compares with the expected start values.
 */
#include "builtins/create_builtins.h"
#include "files/drive_table.h"
#include "files/files_fixture.h"
#include "script/variables.h"

#include <cstring>

namespace {

struct CreateBuiltinsTest : FilesTest {
    Project project{};
    void boot_pc(const std::string& extra = "") {
        folder("c");
        folder("d");
        boot("[drives.C]\npath = \"@/c\"\n[drives.D]\npath = \"@/d\"\nkind = \"cdrom\"\n", extra);
        // The table is shared by the whole program, so entries left by an earlier test could
        // otherwise be found by name.
        std::memset(&variable_table, 0, sizeof variable_table);
    }
};

} // namespace

TEST_F(CreateBuiltinsTest, CentralVariablesAreTiedToTheProjectAndTheStartValuesSet) {
    boot_pc("[cdrom]\nversion = \"2.21\"\ndrives = \"D\"\n");
    project.flags = 0xFFFF; // every field starts again from zero
    create_builtins(project, 'C', "\\WORK\\");

    EXPECT_EQ(project.flags, 0);
    // Compares addresses: the project must point at the table's own entries, so that a value set
    // by a script is seen through it.
    EXPECT_EQ(project.outdrive_var, find_var("@OUTDRIVE"));
    EXPECT_EQ(project.indrive_var, find_var("@INDRIVE"));
    EXPECT_EQ(project.name_var, find_var("@NAME"));
    EXPECT_EQ(project.version_var, find_var("@VERSION"));
    EXPECT_EQ(project.subdir_var, find_var("@SUBDIR"));
    ASSERT_NE(project.subdir_var, nullptr);
    EXPECT_EQ(project.subdir_var->type, kVarDir);

    EXPECT_EQ(find_var("@STARTUPDRIVE")->char_value, 'C');
    EXPECT_STREQ(find_var("@STARTUPDIR")->text, "\\WORK\\");
    EXPECT_EQ(find_var("@STARTUPDIR")->flags, kVarReadOnly | kVarSimSettable);

    struct Case {
        const char* name;
        uint16_t type;
        uint8_t flags;
        int32_t value;
    } cases[] = {
        {"@TRUE", kVarInteger, kVarReadOnly, 1}, {"@FALSE", kVarInteger, kVarReadOnly, 0},
        {"@REVMINOR", kVarInteger, 0, 30},       {"@PLATFORM", kVarInteger, 0, 1},
        {"@COMPLETIONBAR", kVarInteger, 0, 1},   {"SIMULATE", kVarInteger, 0, 0},
        {"@CDROMMAJOR", kVarInteger, 0, 2},      {"@CDROMMINOR", kVarInteger, 0, 0x15},
        {"@CDROMTOTAL", kVarInteger, 0, 1},      {"@WINMAJOR", kVarInteger, 0, 0},
    };
    // The CD-ROM values come from the profile given to boot_pc: version "2.21" splits into 2 and
    // 21, which is 0x15, and the single drive letter makes a total of 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Variable* v = find_var(c.name);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->type, c.type);
        EXPECT_EQ(v->flags, c.flags);
        EXPECT_EQ(v->int_value, c.value);
    }
    EXPECT_EQ(find_var("@CDROMFIRST")->char_value, 'D');
    EXPECT_EQ(find_var("@SCRIPTFILE")->flags, kVarReadOnly);
    ASSERT_NE(find_var("@SETGROUP"), nullptr);
    EXPECT_EQ(find_var("@SETGROUP")->flags, kVarFunction | kVarReadOnly);
    EXPECT_TRUE(drive_is_present('D')) << "the drives are scanned";
    // The profile has no drive E:, so the scan must not report one.
    EXPECT_FALSE(drive_is_present('E'));
}
