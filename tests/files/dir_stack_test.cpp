/*
 * Tests the stack that saves and restores the current drive and directory. Each test boots a PC
 * with C: and D:, pushes with ESaveCWD(), pops with ERestoreCWD(), and takes back every level it
 * pushed, so that the stack is empty again at its end.
 */
#include "files/dir_stack.h"
#include "files/file_ops.h"
#include "files/files_fixture.h"
#include "runtime/exit_capture.h"

namespace {

struct DirStackTest : FilesTest {
    void SetUp() override {
        std::filesystem::create_directories(dir.sub("c/WORK/SUB"));
        std::filesystem::create_directories(dir.sub("d/TOOLS"));
        boot("[drives.C]\npath = \"@/c\"\n[drives.D]\npath = \"@/d\"\n");
    }
    // The std::string is made before the local buffer goes away, so the caller may keep it.
    static std::string cwd() {
        char buffer[80];
        char* out = nullptr;
        EXPECT_EQ(EGetCWD(&out, buffer, sizeof buffer, nullptr), 0);
        return out;
    }
    static std::string fatal_text(const char* text) {
        return std::string("\n\nFATAL ERROR:") + text + "\n\n";
    }
};

} // namespace

TEST_F(DirStackTest, RestoresDriveAndDirectoryLevelByLevel) {
    ASSERT_EQ(dos_chdir("\\work"), DosError::None);
    ESaveCWD(); // C:\WORK
    dos_select_drive(3);
    ASSERT_EQ(dos_chdir("\\TOOLS"), DosError::None);
    ESaveCWD(); // D:\TOOLS
    dos_select_drive(2);
    ASSERT_EQ(dos_chdir("\\WORK\\SUB"), DosError::None);
    ERestoreCWD();
    EXPECT_EQ(cwd(), "D:\\TOOLS");
    // C: is current again but stands in \WORK\SUB, so this restore has to change the directory as
    // well as the drive's selection.
    dos_select_drive(2);
    ERestoreCWD();
    EXPECT_EQ(cwd(), "C:\\WORK");
}

TEST_F(DirStackTest, TenLevelsAndNoMore) {
    for (int i = 0; i < 10; ++i) ESaveCWD();
    Ending end = run_to_end([] { ESaveCWD(); });
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.err, fatal_text("ERestoreCWD: pp_index out of range."));
    // The refused save left the ten levels in place: ten restores still succeed.
    for (int i = 0; i < 10; ++i) ERestoreCWD();
}

TEST_F(DirStackTest, RestoreWithoutSaveAndLostDirectoryAreFatal) {
    ESaveCWD();
    ERestoreCWD();
    Ending end = run_to_end([] { ERestoreCWD(); });
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.err, fatal_text("ERestoreCWD: pp_index out of range."));

    ASSERT_EQ(dos_chdir("\\WORK\\SUB"), DosError::None);
    ESaveCWD();
    ASSERT_EQ(dos_chdir("\\"), DosError::None);
    std::filesystem::remove(dir.sub("c/WORK/SUB"));
    end = run_to_end([] { ERestoreCWD(); });
    EXPECT_EQ(end.err, fatal_text("ERestoreCWD: Could not change to original directory."));
    std::filesystem::create_directories(dir.sub("c/WORK/SUB"));
    ERestoreCWD(); // the level is still held
    EXPECT_EQ(cwd(), "C:\\WORK\\SUB");
}
