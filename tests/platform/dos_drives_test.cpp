/*
 * Checks the drive-level DOS calls on a virtual PC: current drive and directories, making and
 * removing directories, free space, drive kinds and writes that meet a free-space limit. A test
 * changes the machine by calling install with an edit, which builds the profile anew, then
 * compares what DOS answers with exact values or the host directories. Two numberings run side by
 * side: dos_get_drive, dos_select_drive and the profile's drives count from 0 = A:, while the
 * directory, free-space and ioctl calls count from 1 = A:.
 */
#include "dos_fixture.h"
#include "platform/dos/drive_table.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using DosDrives = DosMachine;

TEST_F(DosDrives, CurrentDriveAndPerDriveDirectories) {
    EXPECT_EQ(dos_get_drive(), 2);
    fs::create_directories(c.sub("GAMES/DOOM"));
    fs::create_directory(d.sub("WORK"));
    put(d.sub("WORK/NOTE.TXT"), "note");
    ASSERT_EQ(dos_chdir("C:\\GAMES\\DOOM"), DosError::None);
    ASSERT_EQ(dos_chdir("D:\\WORK"), DosError::None);
    EXPECT_EQ(dos_get_drive(), 2); // changing D:'s directory does not select D:
    char cwd[64];
    ASSERT_EQ(dos_getcwd(0, cwd), DosError::None);
    EXPECT_STREQ(cwd, "GAMES\\DOOM");
    ASSERT_EQ(dos_getcwd(4, cwd), DosError::None);
    EXPECT_STREQ(cwd, "WORK");
    // No backslash after the colon, so the path starts in D:'s own directory, WORK, although C: is
    // current.
    EXPECT_EQ(read_dos("D:NOTE.TXT"), "note");
    ASSERT_EQ(dos_chdir(".."), DosError::None);
    ASSERT_EQ(dos_getcwd(3, cwd), DosError::None);
    EXPECT_STREQ(cwd, "GAMES");
    EXPECT_EQ(dos_getcwd(24, cwd), DosError::InvalidDrive);
    EXPECT_EQ(dos_chdir("C:\\NOPE"), DosError::PathNotFound);
    put(c.sub("FILE"), "");
    EXPECT_EQ(dos_chdir("C:\\FILE"), DosError::PathNotFound);

    // No X:: stays on C:. LASTDRIVE reaches Z:, the system drive (the program's own folder is on Y:),
    // which is never made current.
    EXPECT_EQ(dos_select_drive(23), 26);
    EXPECT_EQ(dos_get_drive(), 2);
    dos_select_drive(25);
    EXPECT_EQ(dos_get_drive(), 2);
    dos_select_drive(3);
    EXPECT_EQ(dos_get_drive(), 3);
    dos_select_drive(0); // A: exists without a disk: selecting needs none
    EXPECT_EQ(dos_get_drive(), 0);
}

TEST_F(DosDrives, MakeAndRemoveDirectories) {
    ASSERT_EQ(dos_mkdir("C:\\NEW"), DosError::None);
    EXPECT_TRUE(fs::is_directory(c.sub("NEW")));
    EXPECT_EQ(dos_mkdir("C:\\NEW"), DosError::AccessDenied);
    EXPECT_EQ(dos_mkdir("C:\\NO\\NEW"), DosError::PathNotFound);
    ASSERT_EQ(dos_mkdir("C:\\NEW\\SUB"), DosError::None);
    EXPECT_EQ(dos_rmdir("C:\\NEW"), DosError::AccessDenied); // not empty
    ASSERT_EQ(dos_chdir("C:\\NEW\\SUB"), DosError::None);
    EXPECT_EQ(dos_rmdir("C:\\NEW\\SUB"), DosError::RemoveCurrentDir);
    // Leaving SUB has to come first: DOS refuses to remove the current directory, as the line
    // before shows.
    ASSERT_EQ(dos_chdir("\\"), DosError::None);
    EXPECT_EQ(dos_rmdir("C:\\NEW\\SUB"), DosError::None);
    EXPECT_EQ(dos_rmdir("C:\\NEW\\SUB"), DosError::PathNotFound);
    EXPECT_EQ(dos_rmdir("C:\\NEW"), DosError::None);
    std::string deep = "C:";
    for (int i = 0; i < 7; ++i) {
        // Nine characters a round: seven levels come to 63 after the drive letter and colon, the
        // leading backslash included, and each of them must still succeed.
        deep += "\\DIRECTRY";
        ASSERT_EQ(dos_mkdir(deep.c_str()), DosError::None) << deep;
    }
    deep += "\\TOOLONG"; // past the 63 characters a current directory may have
    EXPECT_EQ(dos_mkdir(deep.c_str()), DosError::PathNotFound);
}

TEST_F(DosDrives, FreeSpaceInRegisterForm) {
    install([](MachineProfile& m) {
        m.drives[2].capacity = 100 * 1024 * 1024;
        m.drives[2].free = 1024 * 1024;
        m.drives[3].capacity = 8LL * 1024 * 1024 * 1024;
        m.drives[3].free = 3LL * 1024 * 1024 * 1024;
        // E: shares D:'s host directory but reports the four register values as given. 9 free
        // clusters out of 3 could not come from a measured disk, so getting them back shows that
        // nothing was computed or clamped.
        m.drives[4].present = true;
        m.drives[4].host_dir = m.drives[3].host_dir;
        m.drives[4].force_space = true;
        m.drives[4].space_ax = 1;
        m.drives[4].space_bx = 9;
        m.drives[4].space_cx = 512;
        m.drives[4].space_dx = 3;
    });
    DosFreeSpace s = dos_get_free_space(3);
    EXPECT_EQ(s.bytes_per_sector, 512);
    // 100 MB is 204800 sectors; clusters of 1 or 2 sectors would give counts of 204800 or 102400,
    // above 65535, while 4 gives 51200.
    EXPECT_EQ(s.sectors_per_cluster, 4); // the smallest cluster that keeps the count in 16 bits
    EXPECT_EQ(uint64_t(s.total_clusters) * 2048, 100u * 1024 * 1024);
    EXPECT_EQ(uint64_t(s.available_clusters) * 2048, 1024u * 1024);
    s = dos_get_free_space(4); // 8 GB: DOS can say no more than 2 GB
    // At 64 sectors a cluster is 32 KB, so 8 GB would be 262144 clusters and 3 GB free 98304; both
    // are capped at 65535.
    EXPECT_EQ(s.sectors_per_cluster, 64);
    EXPECT_EQ(s.total_clusters, 0xFFFF);
    EXPECT_EQ(s.available_clusters, 0xFFFF);
    s = dos_get_free_space(5);
    EXPECT_EQ(s.sectors_per_cluster, 1);
    EXPECT_EQ(s.available_clusters, 9);
    EXPECT_EQ(s.total_clusters, 3);
    EXPECT_EQ(dos_get_free_space(24).sectors_per_cluster, 0xFFFF); // no X:
    EXPECT_EQ(dos_get_free_space(0).sectors_per_cluster, 1 << 2);  // 0 = the current drive, C:
    // A free limit alone, on the host's large disk: counted in sectors while 16 bits can.
    for (int64_t free : {40960LL, 512LL * 65535, 40LL * 1024 * 1024}) {
        install([free](MachineProfile& m) { m.drives[2].free = free; });
        s = dos_get_free_space(3);
        EXPECT_EQ(uint64_t(s.available_clusters) * s.sectors_per_cluster * s.bytes_per_sector, uint64_t(free))
            << free;
        // 40960 bytes are 80 sectors, and 512 * 65535 is the last limit that fits with one sector
        // per cluster; 40 MB is 81920 sectors, so it is told as 40960 clusters of 2.
        EXPECT_EQ(s.sectors_per_cluster, free <= 512LL * 65535 ? 1 : 2) << free;
        EXPECT_GE(s.total_clusters, s.available_clusters) << free;
    }
}

TEST_F(DosDrives, IoctlAnswersByKind) {
    install([](MachineProfile& m) {
        m.drives[3].kind = DriveKind::CdRom;
        // Copy first, then change the kind: the other order would overwrite Remote with C:'s kind.
        m.drives[4] = m.drives[2];
        m.drives[4].kind = DriveKind::Remote;
    });
    struct Case {
        uint8_t drive;
        DosError removable;
        bool fixed;
        uint16_t attr;
    } cases[] = {
        {1, DosError::None, false, 0},                 // A: removable, no disk needed for the question
        {3, DosError::None, true, 0},                  // C: fixed
        {4, DosError::InvalidFunction, false, 0x1000}, // CD-ROM drives answer as remote
        {5, DosError::InvalidFunction, false, 0x1000},
    };
    for (const Case& k : cases) {
        // Starts as the opposite of the expected answer, so a call that succeeds without setting
        // it is caught.
        bool fixed = !k.fixed;
        EXPECT_EQ(dos_ioctl_removable(k.drive, fixed), k.removable) << int(k.drive);
        if (k.removable == DosError::None) {
            EXPECT_EQ(fixed, k.fixed) << int(k.drive);
        }
        uint16_t attr = 0xABCD;
        EXPECT_EQ(dos_ioctl_remote(k.drive, attr), DosError::None);
        EXPECT_EQ(attr, k.attr) << int(k.drive);
    }
    bool fixed = false;
    uint16_t attr = 0;
    EXPECT_EQ(dos_ioctl_removable(7, fixed), DosError::InvalidDrive);
    EXPECT_EQ(dos_ioctl_remote(7, attr), DosError::InvalidDrive);
}

TEST_F(DosDrives, WriteBeyondTheFreeSpaceIsShort) {
    install([](MachineProfile& m) { m.drives[2].free = 1000; });
    uint16_t written = 0;
    // A short write is no error in DOS: the call returns None, and only the count tells that 500
    // of the 1500 bytes were left out.
    ASSERT_EQ(write_dos("C:\\BIG.DAT", std::string(1500, 'x'), &written), DosError::None);
    EXPECT_EQ(written, 1000);
    EXPECT_EQ(dos_get_free_space(3).available_clusters, 0);
    DosHandle h = kNoHandle;
    ASSERT_EQ(dos_open("C:\\BIG.DAT", kOpenReadWrite, h), DosError::None);
    uint16_t done = 7;
    ASSERT_EQ(dos_write(h, "abc", 3, done), DosError::None); // overwriting needs no new space
    EXPECT_EQ(done, 3);
    uint32_t pos = 0;
    // At the end, position 1000, each byte would need new space and none is left, so the same
    // write now stores nothing.
    dos_seek(h, 0, kSeekEnd, pos);
    ASSERT_EQ(dos_write(h, "abc", 3, done), DosError::None);
    EXPECT_EQ(done, 0);
    dos_close(h);
    ASSERT_EQ(dos_delete("C:\\BIG.DAT"), DosError::None); // deleting gives the space back
    ASSERT_EQ(write_dos("C:\\AGAIN.DAT", std::string(600, 'y'), &written), DosError::None);
    EXPECT_EQ(written, 600);
    EXPECT_EQ(dos_get_free_space(3).available_clusters, 0); // 400 bytes: less than a cluster
}

// A file replaced by another gives its space back, as a delete would.
TEST_F(DosDrives, ReplacingFreesTheOldFilesSpace) {
    install([](MachineProfile& m) { m.drives[2].free = 1000; });
    uint16_t written = 0;
    ASSERT_EQ(write_dos("C:\\OLD.DAT", std::string(700, 'o'), &written), DosError::None);
    ASSERT_EQ(write_dos("C:\\NEW.DAT", std::string(300, 'n'), &written), DosError::None);
    ASSERT_EQ(dos_replace("C:\\NEW.DAT", "C:\\OLD.DAT"), DosError::None);
    ASSERT_EQ(write_dos("C:\\MORE.DAT", std::string(800, 'm'), &written), DosError::None);
    // 700 + 300 use up the limit; the replacement drops the old 700 bytes, so 700 of the 800 fit.
    // Without that space back the count would be 0.
    EXPECT_EQ(written, 700);
}

} // namespace
