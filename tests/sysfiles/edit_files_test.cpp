#include "sysfiles_fixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace systest {
namespace {

const std::string kOld = "@ECHO OFF\r\nPATH C:\\DOS\r\nSET TEMP=C:\\TMP\r\n";
const std::string kNew = "@ECHO OFF\r\nPATH C:\\DOS;C:\\TOOLS\r\nSET TEMP=C:\\TMP\r\n";
const std::string kOldBackup = "REM the backup of an earlier install\r\n";
const std::string kOldProto = "REM an earlier prototype\r\n";

Wish tools(uint16_t mode) {
    Wish w;
    w.path = {"C:\\TOOLS"};
    w.mode = mode;
    return w;
}

bool shown(const std::string& line) {
    std::vector<std::string> all = SysTest::all_box_lines();
    return std::find(all.begin(), all.end(), line) != all.end();
}

bool shown_prefix(const std::string& prefix) {
    for (const std::string& l : SysTest::all_box_lines())
        if (l.rfind(prefix, 0) == 0) return true;
    return false;
}

using EditFiles = SysTest;

TEST_F(EditFiles, EachModeLeavesItsFiles) {
    struct Case {
        const char* what;
        uint16_t mode;
        std::vector<uint16_t> keys;
        bool had_file, had_backup, had_proto;
        std::string file, backup, proto; // afterwards; "<none>" for no file
        std::string notice;              // shown before the edit, or ""
        std::string report;              // the closing report's first line
    } cases[] = {
        {"overwrite",
         kTokOverwrite,
         {},
         true,
         true,
         false,
         kNew,
         kOld,
         "<none>",
         "",
         "The AUTOEXEC.BAT file on drive C: has been created/modified."},
        {"overwrite, no file yet",
         kTokOverwrite,
         {},
         false,
         false,
         false,
         "PATH=C:\\TOOLS\r\n@ECHO OFF\r\n",
         "<none>",
         "<none>",
         "File AUTOEXEC.BAT will be created on drive C:",
         "The AUTOEXEC.BAT file on drive C: has been created/modified."},
        {"asked, yes",
         kTokAskOverwrite,
         {kY},
         true,
         false,
         false,
         kNew,
         kOld,
         "<none>",
         "",
         "The AUTOEXEC.BAT file on drive C: has been created/modified."},
        {"asked, no",
         kTokAskOverwrite,
         {kN},
         true,
         false,
         false,
         kOld,
         "<none>",
         "<none>",
         "",
         "Press [Esc] to quit, any other key to continue ... "},
        {"prototype from nothing",
         kTokDiskProto,
         {},
         true,
         true,
         false,
         kOld,
         kOldBackup,
         "PATH=C:\\TOOLS\r\n",
         "File AUTOEXEC.NEW will be created on drive C:",
         "The file C:\\AUTOEXEC.NEW has been created containing a prototype"},
        {"older prototype becomes the backup",
         kTokDiskProto,
         {},
         true,
         false,
         true,
         kOld,
         kOldProto,
         kNew,
         "",
         "The file C:\\AUTOEXEC.NEW has been created containing a prototype"},
        {"an existing backup outranks an older prototype",
         kTokDiskProto,
         {},
         true,
         true,
         true,
         kOld,
         kOldBackup,
         kNew,
         "",
         "The file C:\\AUTOEXEC.NEW has been created containing a prototype"},
        {"screen only",
         kTokScreenProto,
         {},
         true,
         true,
         true,
         kOld,
         kOldBackup,
         kOldProto,
         "",
         "Press [Esc] to quit, any other key to continue ... "},
    };
    for (const Case& k : cases) {
        start();
        if (k.had_file) host_file("c/AUTOEXEC.BAT", kOld);
        if (k.had_backup) host_file("c/AUTOEXEC.BAK", kOldBackup);
        if (k.had_proto) host_file("c/AUTOEXEC.NEW", kOldProto);
        answers().assign(k.keys.begin(), k.keys.end());
        Wish w = tools(k.mode);
        if (!k.had_file) w.verbatim = {"@ECHO OFF"};
        ASSERT_EQ(autoexec(w), -1) << k.what;
        EXPECT_EQ(c_file("AUTOEXEC.BAT"), k.file) << k.what;
        EXPECT_EQ(c_file("AUTOEXEC.BAK"), k.backup) << k.what;
        EXPECT_EQ(c_file("AUTOEXEC.NEW"), k.proto) << k.what;
        EXPECT_FALSE(exists("AUTOEXEC.$$$")) << k.what;
        if (!k.notice.empty()) {
            EXPECT_TRUE(shown(k.notice)) << k.what;
        }
        std::vector<std::string> box = last_box();
        EXPECT_EQ(box.empty() ? "" : box[0], k.report) << k.what;
        EXPECT_EQ(project.autoexec_changes, nullptr) << k.what;
    }
}

// DOS renames a read-only file, so a read-only start-up file (or an older prototype that becomes the
// backup) is edited: the backup holds the old file with its marks, the new text takes the name.
TEST_F(EditFiles, AReadOnlyOldFileBecomesTheBackupWithItsMark) {
    struct Case {
        const char* what;
        uint16_t mode;
        const char* marked; // the old file that is read-only
        uint8_t attr;
        std::string file, proto; // afterwards
    } cases[] = {
        {"overwrite", kTokOverwrite, "AUTOEXEC.BAT", kAttrReadOnly, kNew, "<none>"},
        {"overwrite, hidden too", kTokOverwrite, "AUTOEXEC.BAT", kAttrReadOnly | kAttrHidden, kNew, "<none>"},
        {"older prototype", kTokDiskProto, "AUTOEXEC.NEW", kAttrReadOnly, kOld, kNew},
    };
    for (const Case& k : cases) {
        start();
        host_file("c/AUTOEXEC.BAT", kOld);
        if (k.mode == kTokDiskProto) host_file("c/AUTOEXEC.NEW", kOld);
        const std::string marked = std::string("C:\\") + k.marked;
        ASSERT_EQ(dos_set_attr(marked.c_str(), k.attr), DosError::None) << k.what;
        ASSERT_EQ(autoexec(tools(k.mode)), -1) << k.what;
        EXPECT_EQ(c_file("AUTOEXEC.BAT"), k.file) << k.what;
        EXPECT_EQ(c_file("AUTOEXEC.NEW"), k.proto) << k.what;
        EXPECT_EQ(c_file("AUTOEXEC.BAK"), kOld) << k.what;
        uint8_t attr = 0;
        ASSERT_EQ(dos_get_attr("C:\\AUTOEXEC.BAK", attr), DosError::None) << k.what;
        EXPECT_EQ(attr & (kAttrReadOnly | kAttrHidden), k.attr) << k.what;
        ASSERT_EQ(dos_get_attr(marked.c_str(), attr), DosError::None) << k.what;
        EXPECT_EQ(attr & kAttrReadOnly, 0) << k.what << ": the new text is not marked";
        EXPECT_FALSE(exists("AUTOEXEC.$$$") || exists("AUTOEXEC.$BK")) << k.what;
        EXPECT_FALSE(shown_prefix("Unable to")) << k.what;
        dos_set_attr("C:\\AUTOEXEC.BAK", 0);
    }
}

// A machine that boots from a floppy without its boot disk in the drive: sample files in the project
// directory instead, and the question is asked once for both files.
TEST_F(EditFiles, WithoutTheBootFloppySampleFilesGoToTheProjectDirectory) {
    drives = "[drives.A]\npath = \"@/a\"\nkind = \"removable\"\n[drives.C]\npath = \"@/c\"\n";
    dos = "boot_drive = \"A\"\nenvironment = [\"COMSPEC=A:\\\\COMMAND.COM\"]\n";
    folder("a");
    start();
    folder("c/APP");
    host_file("c/AUTOEXEC.BAT", kOld);
    answers().assign({kN});
    ASSERT_EQ(autoexec(tools(kTokOverwrite)), -1);
    EXPECT_TRUE(shown("This system boots from drive A:, which is a removable (floppy)"));
    EXPECT_TRUE(shown("    A:\\COMMAND.COM"));
    EXPECT_TRUE(shown("    C:\\APP\\"));
    EXPECT_EQ(c_file("APP/AUTOEXEC.NEW"), "PATH=C:\\TOOLS\r\n");
    EXPECT_EQ(c_file("AUTOEXEC.BAT"), kOld);
    EXPECT_EQ(last_box(), (std::vector<std::string>{
                              "The file C:\\APP\\AUTOEXEC.NEW has been created containing a prototype",
                              "AUTOEXEC.BAT file.  You should incorporate the C:\\APP\\AUTOEXEC.NEW",
                              "file into any existing AUTOEXEC.BAT file on your boot disk."}));
    key_waits().clear();
    Wish c;
    c.files = 30;
    ASSERT_EQ(config(c), -1);
    EXPECT_FALSE(shown("This system boots from drive A:, which is a removable (floppy)"));
    EXPECT_EQ(c_file("APP/CONFIG.NEW"), "FILES=30\r\n");
}

// With COMSPEC's file on the boot floppy the files there are edited.
TEST_F(EditFiles, TheBootFloppyInItsDriveIsEdited) {
    drives = "[drives.A]\npath = \"@/a\"\nkind = \"removable\"\n[drives.C]\npath = \"@/c\"\n";
    dos = "boot_drive = \"A\"\nenvironment = [\"COMSPEC=a:\\\\command.com\"]\n";
    folder("a");
    start();
    host_file("a/COMMAND.COM", "MZ");
    host_file("a/AUTOEXEC.BAT", kOld);
    ASSERT_EQ(autoexec(tools(kTokOverwrite)), -1);
    EXPECT_FALSE(shown("This system boots from drive A:, which is a removable (floppy)"));
    EXPECT_EQ(host_read("a/AUTOEXEC.BAT"), kNew);
    EXPECT_EQ(host_read("a/AUTOEXEC.BAK"), kOld);
}

// A failure at any one file operation of the edit, or at it and every one after it (a drive that dies),
// leaves the file being put in place whole under its name: its old text or the new one, never missing.
// A backup the edit makes holds the old file; one it does not make is what it was.
TEST_F(EditFiles, AFaultAtEveryStepLeavesTheOldFileOrTheNew) {
    struct Setup {
        const char* what;
        uint16_t mode;
        bool had_backup, had_proto;
        std::string name, old_text; // the file put in place and what it held
        std::string done;           // the closing report's first line
        bool read_only = false;     // the file put in place is
    } setups[] = {
        {"overwrite", kTokOverwrite, true, false, "AUTOEXEC.BAT", kOld,
         "The AUTOEXEC.BAT file on drive C: has been created/modified."},
        {"overwrite, read-only", kTokOverwrite, true, false, "AUTOEXEC.BAT", kOld,
         "The AUTOEXEC.BAT file on drive C: has been created/modified.", true},
        {"prototype over an older one", kTokDiskProto, false, true, "AUTOEXEC.NEW", kOldProto,
         "The file C:\\AUTOEXEC.NEW has been created containing a prototype"},
    };
    // A date long past, on the two-second steps DOS keeps.
    auto old_stamp = std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now() -
                                                              std::chrono::hours(24 * 1000));
    if (old_stamp.time_since_epoch().count() % 2) old_stamp -= std::chrono::seconds(1);
    for (const Setup& k : setups) {
        auto prepare = [&] {
            start();
            host_file("c/AUTOEXEC.BAT", kOld);
            if (k.had_backup) host_file("c/AUTOEXEC.BAK", kOldBackup);
            if (k.had_proto) host_file("c/AUTOEXEC.NEW", kOldProto);
            std::filesystem::last_write_time(dir.sub("c/" + k.name), old_stamp);
            if (k.read_only) dos_set_attr(("C:\\" + k.name).c_str(), kAttrReadOnly);
            project.autoexec_changes = changes_of(tools(k.mode));
        };
        const std::string earlier_backup = k.had_backup ? kOldBackup : "<none>";
        prepare();
        dos_fault_arm(0);
        ASSERT_EQ(edit(edit_autoexec), -1) << k.what;
        uint32_t steps = dos_fault_count();
        // The scratch file's create, three writes and commit; the backup copy's create, write, commit
        // and rename; the scratch file's rename.
        ASSERT_EQ(steps, 10u) << k.what;
        ASSERT_EQ(c_file(k.name), kNew) << k.what;
        ASSERT_EQ(c_file("AUTOEXEC.BAK"), k.old_text) << k.what;
        EXPECT_EQ(std::filesystem::last_write_time(dir.sub("c/AUTOEXEC.BAK")), old_stamp) << k.what;
        for (bool sticky : {false, true}) {
            for (uint16_t answer : {kR, kA}) {
                for (uint32_t n = 1; n <= steps; ++n) {
                    std::string at = std::string(k.what) + ": fault at " + std::to_string(n) +
                                     (sticky ? " on" : "") + (answer == kR ? ", retry" : ", abort");
                    prepare();
                    default_key() = answer;
                    dos_fault_arm(n, DosError::AccessDenied, sticky);
                    int status = edit(edit_autoexec);
                    dos_fault_arm(0);
                    std::string file = c_file(k.name);
                    std::string backup = c_file("AUTOEXEC.BAK");
                    EXPECT_TRUE(file == k.old_text || file == kNew) << at << ": " << file;
                    uint8_t attr = 0;
                    if (k.read_only && file == k.old_text &&
                        dos_get_attr("C:\\AUTOEXEC.BAT", attr) == DosError::None) {
                        EXPECT_TRUE(attr & kAttrReadOnly) << at << ": the old file keeps its mark";
                    }
                    EXPECT_TRUE(backup == earlier_backup || backup == k.old_text) << at << ": " << backup;
                    if (k.name != "AUTOEXEC.BAT") {
                        EXPECT_EQ(c_file("AUTOEXEC.BAT"), kOld) << at;
                    }
                    if (file == kNew) {
                        EXPECT_EQ(backup, k.old_text) << at;
                        EXPECT_TRUE(shown(k.done)) << at;
                    } else {
                        // Told: a failed step, a prototype instead, or the end of the run.
                        EXPECT_TRUE(shown_prefix("Unable to") || shown("Execution terminated.")) << at;
                        EXPECT_TRUE(status == -1 || shown("Execution terminated.")) << at;
                    }
                    if (!sticky) {
                        EXPECT_FALSE(exists("AUTOEXEC.$$$")) << at;
                        EXPECT_FALSE(exists("AUTOEXEC.$BK")) << at;
                    }
                    // A prototype made instead: the whole new text, or what is to be added when it
                    // was made from nothing.
                    if (k.name == "AUTOEXEC.BAT" && exists("AUTOEXEC.NEW")) {
                        std::string proto = c_file("AUTOEXEC.NEW");
                        EXPECT_TRUE(proto == kNew || proto == "PATH=C:\\TOOLS\r\n") << at << ": " << proto;
                    }
                }
            }
        }
    }
}

// The boot drive's free space runs out while the new text is written, or the host has no room for it
// when it is committed: the old file stays, the scratch file goes, and the run ends with the disk-full
// message instead of a question whose retry cannot help.
TEST_F(EditFiles, ADiskThatFillsUpMidwayLeavesTheOldFile) {
    std::string long_old;
    for (int i = 0; i < 20; ++i)
        long_old += "REM line " + std::to_string(i) + " of a start-up file that is long\r\n";
    for (bool at_commit : {false, true}) {
        const char* what = at_commit ? "full at the commit" : "full while written";
        const std::string old = at_commit ? kOld : long_old;
        drives = "[drives.A]\nkind = \"removable\"\nno_disk = true\n[drives.C]\npath = \"@/c\"\n";
        if (!at_commit) drives += "free = 512\n";
        start();
        host_file("c/AUTOEXEC.BAT", old);
        // The scratch file's create, three writes, then its commit.
        if (at_commit) dos_fault_arm(5, DosError::InsufficientDiskSpace);
        EXPECT_EQ(autoexec(tools(kTokOverwrite)), 1) << what;
        dos_fault_arm(0);
        EXPECT_EQ(c_file("AUTOEXEC.BAT"), old) << what;
        EXPECT_FALSE(exists("AUTOEXEC.$$$")) << what;
        EXPECT_FALSE(exists("AUTOEXEC.BAK")) << what;
        EXPECT_TRUE(shown("Insufficient disk space")) << what;
        EXPECT_TRUE(shown_prefix("Drive C: only has ")) << what;
        EXPECT_FALSE(shown("Do you want to Retry or Abort (R/A)?")) << what;
    }
}

// Room for the new text but not for the copy that becomes the backup: the file stays as it was, the
// earlier backup too, and the new text becomes the prototype.
TEST_F(EditFiles, ABackupThatDoesNotFitLeavesTheFileAndMakesAPrototype) {
    std::string old;
    for (int i = 0; i < 20; ++i)
        old += "REM line " + std::to_string(i) + " of a start-up file that is long\r\n";
    drives = "[drives.A]\nkind = \"removable\"\nno_disk = true\n[drives.C]\npath = \"@/c\"\nfree = " +
             std::to_string(old.size() + 400) + "\n";
    start();
    host_file("c/AUTOEXEC.BAT", old);
    host_file("c/AUTOEXEC.BAK", kOldBackup);
    EXPECT_EQ(autoexec(tools(kTokOverwrite)), -1);
    EXPECT_EQ(c_file("AUTOEXEC.BAT"), old);
    EXPECT_EQ(c_file("AUTOEXEC.BAK"), kOldBackup);
    EXPECT_EQ(c_file("AUTOEXEC.NEW"), old + "PATH=C:\\TOOLS\r\n");
    EXPECT_FALSE(exists("AUTOEXEC.$$$") || exists("AUTOEXEC.$BK"));
    EXPECT_TRUE(shown("Insufficient disk space"));
    EXPECT_TRUE(shown("Unable to rename C:\\AUTOEXEC.BAT to C:\\AUTOEXEC.BAK"));
}

} // namespace
} // namespace systest
