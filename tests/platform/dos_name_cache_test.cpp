// A drive that remembers the names of its directories must answer as one that asks the host every
// time: after its own changes and after changes made behind its back. Run with directories watched at
// once and never.
#include "dos_fixture.h"
#include "platform/drives/name_cache.h"
#include "platform/drives/write_behind.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct DosNameCache : DosMachine, ::testing::WithParamInterface<bool> {
    void SetUp() override {
        NameCache::watch_after(GetParam() ? 1 : 0);
        DosMachine::SetUp();
    }
    void TearDown() override {
        DosMachine::TearDown();
        NameCache::watch_after(NameCache::kWatchAfter);
        NameCache::limit_dirs(0);
    }
    static DosError found(const char* path) {
        DosFindRecord record{};
        return dos_find_first(path, kAttrHidden | kAttrSystem | kAttrDirectory, record);
    }
};

TEST_P(DosNameCache, FollowsItsOwnChanges) {
    ASSERT_EQ(dos_mkdir("C:\\APP"), DosError::None);
    EXPECT_EQ(read_dos("C:\\APP\\NEW.TXT"), "<error 2>"); // looked for, and so remembered as missing
    ASSERT_EQ(write_dos("C:\\APP\\NEW.TXT", "new"), DosError::None);
    EXPECT_EQ(read_dos("C:\\app\\new.txt"), "new");
    ASSERT_EQ(dos_rename("C:\\APP\\NEW.TXT", "C:\\APP\\OLD.TXT"), DosError::None);
    EXPECT_EQ(read_dos("C:\\APP\\NEW.TXT"), "<error 2>");
    EXPECT_EQ(read_dos("C:\\APP\\OLD.TXT"), "new");
    ASSERT_EQ(dos_mkdir("C:\\APP\\SUB"), DosError::None);
    ASSERT_EQ(dos_rename("C:\\APP\\OLD.TXT", "C:\\APP\\SUB\\MOVED.TXT"), DosError::None);
    EXPECT_EQ(read_dos("C:\\APP\\OLD.TXT"), "<error 2>");
    EXPECT_EQ(read_dos("C:\\APP\\SUB\\MOVED.TXT"), "new");
    // A directory renamed in place takes what it holds along; its old name leads nowhere.
    ASSERT_EQ(dos_rename("C:\\APP\\SUB", "C:\\APP\\SUB2"), DosError::None);
    EXPECT_EQ(read_dos("C:\\APP\\SUB\\MOVED.TXT"), "<error 3>");
    EXPECT_EQ(read_dos("C:\\APP\\SUB2\\MOVED.TXT"), "new");
    ASSERT_EQ(dos_delete("C:\\APP\\SUB2\\MOVED.TXT"), DosError::None);
    EXPECT_EQ(found("C:\\APP\\SUB2\\MOVED.TXT"), DosError::NoMoreFiles);
    ASSERT_EQ(dos_rmdir("C:\\APP\\SUB2"), DosError::None);
    EXPECT_EQ(found("C:\\APP\\SUB2\\MOVED.TXT"), DosError::PathNotFound);
    ASSERT_EQ(dos_mkdir("C:\\APP\\SUB2"), DosError::None);
    EXPECT_EQ(found("C:\\APP\\SUB2"), DosError::None);
    EXPECT_EQ(found("C:\\APP\\SUB2\\MOVED.TXT"), DosError::NoMoreFiles);
}

TEST_P(DosNameCache, SeesChangesBehindItsBack) {
    fs::create_directories(c.sub("DIR/SUB"));
    put(c.sub("DIR/SUB/F.TXT"), "f");
    put(c.sub("mix.txt"), "lower");
    TempDir outside;
    put(outside.sub("SECRET.TXT"), "secret");
    // Every directory on the way has been looked into before each change.
    EXPECT_EQ(read_dos("C:\\DIR\\SUB\\F.TXT"), "f");
    EXPECT_EQ(read_dos("C:\\DIR\\LATE.TXT"), "<error 2>");
    EXPECT_EQ(read_dos("C:\\MIX.TXT"), "lower");

    put(c.sub("DIR/late.txt"), "late");
    EXPECT_EQ(read_dos("C:\\DIR\\LATE.TXT"), "late");
    fs::remove(c.sub("DIR/late.txt"));
    EXPECT_EQ(read_dos("C:\\DIR\\LATE.TXT"), "<error 2>");
    // A second spelling of a name: the upper-case one wins, as it always did.
    put(c.sub("MIX.TXT"), "upper");
    EXPECT_EQ(read_dos("C:\\MIX.TXT"), "upper");
    fs::remove(c.sub("MIX.TXT"));
    EXPECT_EQ(read_dos("C:\\MIX.TXT"), "lower");
    // Directories renamed, replaced and swapped for a link out of the drive.
    fs::rename(c.sub("DIR"), c.sub("dir2"));
    EXPECT_EQ(read_dos("C:\\DIR\\SUB\\F.TXT"), "<error 3>");
    EXPECT_EQ(read_dos("C:\\DIR2\\SUB\\F.TXT"), "f");
    fs::remove_all(c.sub("dir2/SUB"));
    fs::create_directory(c.sub("dir2/sub"));
    put(c.sub("dir2/sub/G.TXT"), "g");
    EXPECT_EQ(read_dos("C:\\DIR2\\SUB\\F.TXT"), "<error 2>");
    EXPECT_EQ(read_dos("C:\\DIR2\\SUB\\G.TXT"), "g");
    fs::remove_all(c.sub("dir2/sub"));
    fs::create_directory_symlink(outside.path, c.sub("dir2/sub"));
    EXPECT_EQ(read_dos("C:\\DIR2\\SUB\\SECRET.TXT"), "<error 3>");
    EXPECT_EQ(read_dos("C:\\DIR2\\SUB\\G.TXT"), "<error 3>");
}

// A directory is watched at its first look, then one at its second, each just after another program
// added a name there: the watch must not keep the names from before that.
TEST_P(DosNameCache, AChangeJustBeforeTheWatchIsSeen) {
    for (uint32_t at = 1; at <= NameCache::kWatchEach; ++at) {
        if (GetParam()) NameCache::watch_after(at);
        const std::string dir = "D" + std::to_string(at);
        fs::create_directory(c.sub(dir));
        for (int i = 0; i < 6; ++i) {
            const std::string name = "F" + std::to_string(i) + ".TXT";
            put(c.sub(dir + "/" + name), name);
            const std::string path = "C:\\" + dir + "\\" + name;
            EXPECT_EQ(read_dos(path.c_str()), name) << "watched at " << at << ", file " << i;
        }
    }
}

// More changes than the kernel queues for the drive: the drive starts again from the host.
TEST_P(DosNameCache, SurvivesLostChangeReports) {
    int limit = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
    if (limit > 100000) GTEST_SKIP() << "the change queue holds " << limit << " reports";
    fs::create_directory(c.sub("MANY"));
    EXPECT_EQ(read_dos("C:\\MANY\\LAST.TXT"), "<error 2>");
    for (int i = 0; i <= limit; ++i) std::ofstream(c.sub("MANY/f" + std::to_string(i)));
    put(c.sub("MANY/last.txt"), "last");
    EXPECT_EQ(read_dos("C:\\MANY\\LAST.TXT"), "last");
    EXPECT_EQ(read_dos("C:\\MANY\\F42"), "");
}

// More directories than the cache keeps descriptors for: it starts again, and every file stays reachable.
TEST_P(DosNameCache, MoreDirectoriesThanItKeeps) {
    NameCache::limit_dirs(3);
    for (int i = 0; i < 6; ++i) {
        const std::string dir = "C:\\D" + std::to_string(i);
        ASSERT_EQ(dos_mkdir(dir.c_str()), DosError::None);
        ASSERT_EQ(write_dos((dir + "\\F.TXT").c_str(), std::to_string(i)), DosError::None);
    }
    put(c.sub("D0/late.txt"), "late");
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(read_dos(("C:\\D" + std::to_string(i) + "\\F.TXT").c_str()), std::to_string(i)) << i;
    EXPECT_EQ(read_dos("C:\\D0\\LATE.TXT"), "late");
}

// Another program makes a lower-case twin of a name while the drive makes it behind: two host files
// would stand for one DOS name. The drive refuses its own, as it refuses a name made twice.
TEST_P(DosNameCache, ATwinMadeMeanwhileIsTheClashItIs) {
    install([](MachineProfile& m) { m.write_behind = true; });
    dos_set_critical_handler([](uint16_t, uint16_t, const void*) -> uint8_t { return 3; });
    ASSERT_EQ(dos_mkdir("C:\\APP"), DosError::None);
    EXPECT_EQ(read_dos("C:\\APP\\NEW.TXT"), "<error 2>");
    write_behind_pause();
    ASSERT_EQ(write_dos("C:\\APP\\NEW.TXT", "ours"), DosError::None);
    put(c.sub("APP/new.txt"), "theirs");
    EXPECT_EQ(read_dos("C:\\APP\\NEW.TXT"), "<error 83>"); // the write fault of a refused file
    testing::internal::CaptureStderr();
    write_behind_finish();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The disk cache could not write C:\\APP\\NEW.TXT: File exists.\n");
    EXPECT_FALSE(fs::exists(c.sub("APP/NEW.TXT")));
    EXPECT_EQ(read_dos("C:\\APP\\NEW.TXT"), "theirs");
}

INSTANTIATE_TEST_SUITE_P(CacheOnAndOff, DosNameCache, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Watched" : "Looked"; });

} // namespace
