/*
 * Checks how make_rel_abs turns a path and a base directory into a full DOS path inside the
 * caller's buffer. The table and length cases work on text alone. The drive cases boot a machine
 * on scratch directories, because a path such as D:A.TXT depends on that drive's current directory
 * and a refused path ends the run through the error box.
 */
#include "files/files_fixture.h"
#include "files/rel_abs.h"

#include <cstring>

using namespace answer_keys;

namespace {

// The path is copied first because make_rel_abs rewrites its buffer. size is the limit passed to
// it, so keep it at or below the array's 300.
std::string resolved(const char* path, const char* base, uint16_t size = 260) {
    char buffer[300];
    std::snprintf(buffer, sizeof buffer, "%s", path);
    make_rel_abs(buffer, size, base);
    return buffer;
}

} // namespace

TEST(MakeRelAbs, ResolvesAgainstTheBase) {
    struct Case {
        const char* path;
        const char* base;
        const char* expected;
    };
    const Case cases[] = {
        {"..\\A.TXT", "C:\\X\\Y", "C:\\X\\A.TXT"},
        {"\\A.TXT", "C:\\X\\Y", "C:\\A.TXT"},
        {"A.TXT", "C:\\X\\Y\\", "C:\\X\\Y\\A.TXT"},
        {".\\SUB\\A.TXT", "C:\\X", "C:\\X\\SUB\\A.TXT"},
        {"..\\..\\..\\A.TXT", "C:\\X\\Y", "C:\\A.TXT"}, // ".." stops at the root
        {"../B/a.txt", "c:/x/y", "c:\\x\\B\\a.txt"},    // slashes in both become backslashes
        {".", "C:\\X", "C:\\X\\"},
        {"..", "C:\\X\\Y", "C:\\X\\"}, // a closing ".." is the parent too
        {"", "C:\\X", "C:\\X\\"},
        {"C:\\ABS\\A.TXT", "D:\\X", "C:\\ABS\\A.TXT"}, // absolute: unchanged
        {"AB:C", "C:\\X", "AB:C"},                     // a colon further in: unchanged
    };
    for (const Case& c : cases) EXPECT_EQ(resolved(c.path, c.base), c.expected) << c.path << " on " << c.base;
}

TEST(MakeRelAbs, KeepsAtMostSizeLessOneCharacters) {
    EXPECT_EQ(resolved("NAME.TXT", "C:\\DIR", 10), "C:\\DIR\\NA");
}

struct MakeRelAbsOnDrives : FilesTest {};

TEST_F(MakeRelAbsOnDrives, DriveWithoutRootTakesThatDrivesDirectory) {
    folder("c");
    std::filesystem::create_directories(dir.sub("d/WORK"));
    boot("[drives.C]\npath = \"@/c\"\n[drives.D]\npath = \"@/d\"\n");
    // Drives count from 0 for A, so 3 is D and 2 is C. WORK becomes D's directory, then C is
    // selected again so that D is not the current drive when its paths are resolved.
    dos_select_drive(3);
    ASSERT_EQ(dos_chdir("\\WORK"), DosError::None);
    dos_select_drive(2);
    EXPECT_EQ(resolved("D:A.TXT", "C:\\X"), "D:\\WORK\\A.TXT");
    EXPECT_EQ(resolved("d:..\\A.TXT", "C:\\X"), "D:\\A.TXT");
    EXPECT_EQ(dos_get_drive(), 2); // the current drive is back
}

TEST_F(MakeRelAbsOnDrives, ThreePeriodsAreReportedOnceAndEndTheRun) {
    folder("c");
    boot("[drives.C]\npath = \"@/c\"\n");
    // A name that merely begins with a period is refused with the same message as three periods.
    for (const char* path : {"...\\A.TXT", ".BAK"}) {
        start_ui();
        // Esc answers the error box and Enter the termination notice; the run then ends with code
        // 1.
        push_keys({kEsc, kEnter});
        EXPECT_EQ(run_to_exit([&] { resolved(path, "C:\\X"); }), 1);
        ASSERT_EQ(key_waits().size(), 2u) << path;
        EXPECT_EQ(lines_at_wait(key_waits()[0], error_box),
                  (std::vector<std::string>{"Illegal path specified (> 2 periods!)",
                                            std::string("Filename: ") + path, "Press the [Esc] key..."}));
        EXPECT_EQ(lines_at_wait(key_waits()[1], error_box), kTerminatedLines);
    }
}
