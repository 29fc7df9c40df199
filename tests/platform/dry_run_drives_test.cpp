// Drives behind the dry run's overlays: the run sees its own changes as on a real drive, the drive
// itself (a folder or a disk image) keeps every byte, date and permission, and the free space counts
// what the changes would take.
#include "dos_fixture.h"
#include "fat_peers.h"
#include "platform/dos/dry_run_drives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace {

// Every entry below a host folder: bytes, modification time and permission bits.
std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        struct stat st {};
        lstat(e.path().c_str(), &st);
        std::string what = std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) +
                           " " + std::to_string(st.st_mode);
        if (e.is_regular_file()) what += " " + DosMachine::get(e.path().string());
        all[e.path().string().substr(root.size())] = what;
    }
    return all;
}

std::vector<std::string> names_in(const char* pattern) {
    std::vector<std::string> names;
    DosFindRecord r{};
    for (DosError e = dos_find_first(pattern, kAttrDirectory, r); e == DosError::None; e = dos_find_next(r))
        names.push_back(r.name);
    return names;
}

struct DryRunDrives : DosMachine {
    void start() {
        std::string error;
        ASSERT_TRUE(dry_run_drives_start(error)) << error;
    }
    void TearDown() override {
        dry_run_drives_end();
        DosMachine::TearDown();
    }
};

TEST_F(DryRunDrives, TheRunSeesItsChangesAndTheFolderKeepsEveryByte) {
    put(c.sub("OLD.TXT"), "old text");
    put(c.sub("GONE.TXT"), "to be deleted");
    put(c.sub("RO.TXT"), "read-only");
    chmod(c.sub("RO.TXT").c_str(), 0444);
    std::filesystem::create_directories(c.sub("SUB/DEEP"));
    put(c.sub("SUB/DEEP/INNER.TXT"), "inner");
    std::filesystem::create_directories(c.sub("EMPTY"));
    const auto before = snapshot(c.path);
    start();

    ASSERT_EQ(write_dos("C:\\NEW.TXT", "new"), DosError::None);
    // A handle reading a file goes on reading it, at its place, once the file is changed, as on the
    // real drive.
    DosHandle reading = kNoHandle;
    ASSERT_EQ(dos_open("C:\\OLD.TXT", kOpenRead, reading), DosError::None);
    char got[16] = {};
    uint16_t done = 0;
    ASSERT_EQ(dos_read(reading, got, 4, done), DosError::None);
    ASSERT_EQ(write_dos("C:\\OLD.TXT", "changed"), DosError::None);
    ASSERT_EQ(dos_read(reading, got, sizeof got, done), DosError::None);
    EXPECT_EQ(std::string(got, done), "ged");
    dos_close(reading);
    // A date set through a handle opened for reading reaches the copy only.
    DosHandle h = kNoHandle;
    ASSERT_EQ(dos_open("C:\\RO.TXT", kOpenRead, h), DosError::None);
    EXPECT_EQ(dos_set_ftime(h, 0x2081, 0), DosError::None);
    dos_close(h);
    EXPECT_EQ(dos_create("C:\\RO.TXT", 0, h), DosError::AccessDenied);
    EXPECT_EQ(dos_delete("C:\\GONE.TXT"), DosError::None);
    ASSERT_EQ(dos_mkdir("C:\\MADE"), DosError::None);
    ASSERT_EQ(write_dos("C:\\MADE\\A.TXT", "a"), DosError::None);
    EXPECT_EQ(dos_mkdir("C:\\SUB"), DosError::AccessDenied);
    ASSERT_EQ(dos_rename("C:\\SUB", "C:\\MOVED"), DosError::None);
    EXPECT_EQ(dos_rmdir("C:\\EMPTY"), DosError::None);

    EXPECT_EQ(read_dos("C:\\NEW.TXT"), "new");
    EXPECT_EQ(read_dos("C:\\OLD.TXT"), "changed");
    EXPECT_EQ(read_dos("C:\\RO.TXT"), "read-only");
    EXPECT_EQ(read_dos("C:\\GONE.TXT"), "<error 2>");
    EXPECT_EQ(read_dos("C:\\MOVED\\DEEP\\INNER.TXT"), "inner");
    EXPECT_EQ(read_dos("C:\\SUB\\DEEP\\INNER.TXT"), "<error 3>");
    EXPECT_EQ(names_in("C:\\*.*"),
              (std::vector<std::string>{"MADE", "MOVED", "NEW.TXT", "OLD.TXT", "RO.TXT"}));
    EXPECT_EQ(names_in("C:\\MOVED\\*.*"), (std::vector<std::string>{".", "..", "DEEP"}));
    EXPECT_EQ(dos_delete("C:\\MOVED\\DEEP\\INNER.TXT"), DosError::None);
    EXPECT_EQ(dos_rmdir("C:\\MOVED\\DEEP"), DosError::None);
    std::string original;
    EXPECT_TRUE(dry_run_original("C:\\OLD.TXT", original));
    EXPECT_EQ(original, "old text");
    EXPECT_FALSE(dry_run_original("C:\\NEW.TXT", original));

    EXPECT_EQ(snapshot(c.path), before);
    dry_run_drives_end();
    EXPECT_EQ(read_dos("C:\\OLD.TXT"), "old text");
}

// The private folder goes where TMPDIR says, unless a drive shows that place, and is gone at the end.
TEST_F(DryRunDrives, ThePrivateFolderIsOutsideEveryDriveAndGoesAtTheEnd) {
    TempDir tmp;
    const char* kept = std::getenv("TMPDIR");
    const std::string old = kept ? kept : "";
    for (const std::string& place : {tmp.path, c.path}) {
        SCOPED_TRACE(place);
        setenv("TMPDIR", place.c_str(), 1);
        start();
        ASSERT_EQ(write_dos("C:\\NEW.TXT", "new"), DosError::None);
        const size_t used = static_cast<size_t>(std::distance(std::filesystem::directory_iterator(tmp.path),
                                                              std::filesystem::directory_iterator()));
        EXPECT_EQ(used, place == tmp.path ? 1u : 0u);
        EXPECT_FALSE(std::filesystem::exists(c.sub("NEW.TXT")));
        dry_run_drives_end();
        EXPECT_TRUE(std::filesystem::is_empty(tmp.path));
        EXPECT_TRUE(std::filesystem::is_empty(c.path));
    }
    if (kept) {
        setenv("TMPDIR", old.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

TEST_F(DryRunDrives, ADirectoryWithEntriesDosCannotSeeStaysAsOnTheRealDrive) {
    std::filesystem::create_directories(c.sub("SUB"));
    put(c.sub("SUB/long host name.txt"), "unseen by DOS");
    start();
    EXPECT_EQ(names_in("C:\\SUB\\*.*"), (std::vector<std::string>{".", ".."}));
    EXPECT_EQ(dos_rmdir("C:\\SUB"), DosError::AccessDenied);
    EXPECT_TRUE(std::filesystem::exists(c.sub("SUB/long host name.txt")));
}

// The free space is the drive's less what the changes take: a write beyond it is cut short, and a file
// removed gives its room back.
TEST_F(DryRunDrives, FreeSpaceCountsTheChanges) {
    put(c.sub("OLD.TXT"), std::string(300, 'o'));
    install([&](MachineProfile& m) { m.drives[2].free = 1000; });
    start();
    uint16_t written = 0;
    EXPECT_EQ(write_dos("C:\\BIG.DAT", std::string(1500, 'b'), &written), DosError::None);
    EXPECT_EQ(written, 1000);
    EXPECT_EQ(dry_run_added(2), 1000);
    EXPECT_EQ(dos_delete("C:\\OLD.TXT"), DosError::None);
    EXPECT_EQ(dry_run_added(2), 700);
    ASSERT_EQ(write_dos("C:\\BIG.DAT", std::string(200, 'b')), DosError::None);
    EXPECT_EQ(dry_run_added(2), -100);
    EXPECT_EQ(dry_run_real_free(2), 1000u);
    EXPECT_EQ(std::filesystem::file_size(c.sub("OLD.TXT")), 300u);
    EXPECT_FALSE(std::filesystem::exists(c.sub("BIG.DAT")));
}

TEST_F(DryRunDrives, AnImageKeepsEveryByte) {
    REQUIRE_FAT_PEERS();
    const std::string image = d.sub("disk.img");
    ASSERT_EQ(fatpeer::make_floppy(image, 1440).status, 0);
    ASSERT_EQ(tooltest::run("echo image text > " + d.sub("T.TXT") + " && " + fatpeer::tool("mcopy") + " -i " +
                            image + " " + d.sub("T.TXT") + " ::T.TXT")
                  .status,
              0);
    install([&](MachineProfile& m) {
        m.drives[3] = {};
        m.drives[4].present = true;
        m.drives[4].image_file = image;
    });
    const std::string bytes = get(image);
    const DosFreeSpace free_before = dos_get_free_space(5);
    start();
    ASSERT_EQ(write_dos("E:\\NEW.TXT", std::string(5000, 'n')), DosError::None);
    ASSERT_EQ(write_dos("E:\\T.TXT", "changed"), DosError::None);
    EXPECT_EQ(read_dos("E:\\T.TXT"), "changed");
    EXPECT_EQ(read_dos("E:\\NEW.TXT").size(), 5000u);
    // 5000 bytes take ten 512-byte clusters of the floppy; the file changed keeps its one.
    EXPECT_EQ(dos_get_free_space(5).available_clusters, free_before.available_clusters - 10);
    std::string original;
    EXPECT_TRUE(dry_run_original("E:\\T.TXT", original));
    EXPECT_EQ(original, "image text\n");
    EXPECT_EQ(get(image), bytes);
}

} // namespace
