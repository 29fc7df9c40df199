/*
 * Checks how a disk error travels from a DOS call to the program's critical error handler and how
 * the handler's answer decides the call's result. The handler installed here logs its arguments in
 * a global list, may put the disk in, and returns a preset answer: 1 for retry, 3 for fail. Tests
 * set that answer, make calls on drive A:, and compare the log with the results.
 */
#include "dos_fixture.h"
#include "platform/dos/drive_table.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// In the status word the low byte is the drive (0 for A:), bit 8 is set for a write, and bit 15 is
// clear for a disk error.
struct Call {
    uint16_t status_word, code;
};
std::vector<Call> g_calls;
uint8_t g_answer = 3;
bool g_insert_disk = false;

uint8_t record(uint16_t status_word, uint16_t code, const void*) {
    g_calls.push_back({status_word, code});
    // The drive is made ready before the answer is returned, so a retry that follows already finds
    // the disk.
    if (g_insert_disk) {
        drive_set_no_disk(0, false);
        drive_set_write_protected(0, false);
    }
    return g_answer;
}

struct DosCritical : DosMachine {
    void SetUp() override {
        install([this](MachineProfile& m) {
            m.drives[0].host_dir = d.path; // a floppy whose disk can be put in later
        });
        // The log and the answer are globals shared by the tests, so each test has to start from a
        // known state.
        g_calls.clear();
        g_answer = 3;
        g_insert_disk = false;
        dos_set_critical_handler(record);
    }
};

// Every access to a drive without a disk reaches the program's handler with "drive not ready";
// its "fail" makes the call return 83.
TEST_F(DosCritical, NoDiskReachesTheHandlerAndFails) {
    DosHandle h = kNoHandle;
    DosFindRecord r{};
    uint8_t attr = 0;
    // The calls run while this array is being initialized, in the order written, so entry i of the
    // log belongs to case i as long as each call reaches the handler exactly once.
    struct Case {
        const char* what;
        DosError result;
        bool write;
    } cases[] = {
        {"open", dos_open("A:\\SETUP.EXE", kOpenRead, h), false},
        {"find", dos_find_first("A:\\*.*", 0, r), false},
        {"attr", dos_get_attr("A:\\X", attr), false},
        {"chdir", dos_chdir("A:\\"), false},
        {"create", dos_create("A:\\NEW", 0, h), true},
        {"mkdir", dos_mkdir("A:\\D"), true},
    };
    ASSERT_EQ(g_calls.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].result, DosError::FailedCritical) << cases[i].what;
        EXPECT_EQ(g_calls[i].code, 2) << cases[i].what;
        EXPECT_EQ(g_calls[i].status_word & 0xFF, 0) << cases[i].what;   // drive A:
        EXPECT_FALSE(g_calls[i].status_word & 0x8000) << cases[i].what; // a disk error
        EXPECT_EQ((g_calls[i].status_word >> 8) & 1, cases[i].write) << cases[i].what;
    }
    EXPECT_EQ(dos_last_error(), 83);
    // Here and in the next call drives count from 1 for A:, unlike the 0 in the status word;
    // 0xFFFF is how this call reports failure.
    EXPECT_EQ(dos_get_free_space(1).sectors_per_cluster, 0xFFFF);
    bool fixed = true;
    EXPECT_EQ(dos_ioctl_removable(1, fixed), DosError::None); // the drive answers without a disk
    EXPECT_FALSE(fixed);
}

TEST_F(DosCritical, RetryAfterTheDiskIsIn) {
    put(d.sub("SETUP.EXE"), "MZ");
    g_answer = 1;
    g_insert_disk = true;
    EXPECT_EQ(read_dos("A:\\SETUP.EXE"), "MZ");
    EXPECT_EQ(g_calls.size(), 1u);
}

// A handler that keeps saying "retry" to a drive that never recovers does not hang the run.
TEST_F(DosCritical, EndlessRetryGivesUp) {
    g_answer = 1;
    DosHandle h = kNoHandle;
    EXPECT_EQ(dos_open("A:\\X", kOpenRead, h), DosError::FailedCritical);
    // More than one logged call proves that "retry" was honoured before the call gave up.
    EXPECT_GT(g_calls.size(), 1u);
}

TEST_F(DosCritical, WriteProtectedDiskRefusesWritesOnly) {
    put(d.sub("README.TXT"), "text");
    drive_set_no_disk(0, false);
    drive_set_write_protected(0, true);
    EXPECT_EQ(read_dos("A:\\README.TXT"), "text");
    EXPECT_TRUE(g_calls.empty());
    DosHandle h = kNoHandle;
    EXPECT_EQ(dos_create("A:\\NEW.TXT", 0, h), DosError::FailedCritical);
    EXPECT_EQ(dos_delete("A:\\README.TXT"), DosError::FailedCritical);
    EXPECT_EQ(dos_rename("A:\\README.TXT", "A:\\X.TXT"), DosError::FailedCritical);
    // Opening for writing succeeds, since nothing is written yet; the error comes with the write
    // itself.
    ASSERT_EQ(dos_open("A:\\README.TXT", kOpenReadWrite, h), DosError::None);
    // Starts at a wrong value, so that the 0 checked below must have been stored by the failed
    // write.
    uint16_t done = 9;
    EXPECT_EQ(dos_write(h, "x", 1, done), DosError::FailedCritical);
    EXPECT_EQ(done, 0);
    dos_close(h);
    // The create, delete, rename and write, in that order, so index 3 below is the write.
    ASSERT_EQ(g_calls.size(), 4u);
    for (const Call& c : g_calls) {
        EXPECT_EQ(c.code, 0);
        EXPECT_EQ(c.status_word & 0xFF, 0);
        EXPECT_TRUE(c.status_word & 0x0100); // a write
    }
    EXPECT_EQ(g_calls[3].status_word & 0x0600, 0x0600); // the data area
    EXPECT_EQ(get(d.sub("README.TXT")), "text");
    EXPECT_FALSE(fs::exists(d.sub("NEW.TXT")));
}

} // namespace
