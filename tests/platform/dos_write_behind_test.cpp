// New files are written to the host behind the program's back; nothing the program asks may tell.
#include "dos_fixture.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/process.h"
#include "platform/drives/write_behind.h"
#include "platform/machine/run_log.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<uint16_t> g_codes; // critical error codes seen, with the drive in the high byte

uint8_t record(uint16_t status_word, uint16_t code, const void*) {
    g_codes.push_back(static_cast<uint16_t>((status_word & 0xFF) << 8 | code));
    return 3;
}

struct DosWriteBehind : DosMachine {
    void SetUp() override {
        install([](MachineProfile& m) { m.write_behind = true; });
        g_codes.clear();
        dos_set_critical_handler(record);
        ASSERT_EQ(dos_mkdir("C:\\DIR"), DosError::None);
        ASSERT_EQ(write_dos("C:\\DIR\\FIRST.TXT", "1"), DosError::None);
        write_behind_wait(); // the tests move DIR about on the host
    }
    std::string host(const std::string& name) { return c.path + "/DIR/" + name; }

    // Creates, fills and closes a file with the thread held, so that it is still queued afterwards.
    void queue_file(const char* path, const std::string& text, uint16_t date = 0, uint16_t time = 0) {
        write_behind_pause();
        DosHandle h = kNoHandle;
        ASSERT_EQ(dos_create(path, 0, h), DosError::None);
        uint16_t done = 0;
        ASSERT_EQ(dos_write(h, text.data(), static_cast<uint16_t>(text.size()), done), DosError::None);
        ASSERT_EQ(done, text.size());
        if (date) {
            ASSERT_EQ(dos_set_ftime(h, date, time), DosError::None);
        }
        ASSERT_EQ(dos_close(h), DosError::None);
    }
};

constexpr uint16_t kDate = (14 << 9) | (3 << 5) | 9, kTime = (10 << 11) | (30 << 5) | 2; // 9.3.1994 10:30:04

// Every way the program can look at a queued file sees it whole, dated as the program dated it.
TEST_F(DosWriteBehind, AQueuedFileIsSeenAsWritten) {
    struct Case {
        const char* what;
        std::function<std::string()> look;
        std::string expected;
    };
    const Case cases[] = {
        {"read", [] { return read_dos("C:\\DIR\\NEW.TXT"); }, "hello"},
        {"find first",
         [] {
             DosFindRecord r{};
             if (dos_find_first("C:\\DIR\\N*.*", 0, r) != DosError::None) return std::string("none");
             return std::string(r.name) + " " + std::to_string(r.size) + " " + std::to_string(r.date) + " " +
                    std::to_string(r.time);
         },
         "NEW.TXT 5 " + std::to_string(kDate) + " " + std::to_string(kTime)},
        {"attributes",
         [] {
             uint8_t attr = 0;
             return dos_get_attr("C:\\DIR\\NEW.TXT", attr) == DosError::None ? std::to_string(attr) : "error";
         },
         std::to_string(kAttrArchive)},
        {"create new",
         [] {
             DosHandle h = kNoHandle;
             return std::to_string(static_cast<int>(dos_create_new("C:\\DIR\\NEW.TXT", 0, h)));
         },
         std::to_string(static_cast<int>(DosError::FileExists))},
        {"rename",
         [] {
             if (dos_rename("C:\\DIR\\NEW.TXT", "C:\\DIR\\OLD.TXT") != DosError::None)
                 return std::string("error");
             return read_dos("C:\\DIR\\OLD.TXT");
         },
         "hello"},
        {"delete",
         [] {
             if (dos_delete("C:\\DIR\\NEW.TXT") != DosError::None) return std::string("error");
             return read_dos("C:\\DIR\\NEW.TXT");
         },
         "<error 2>"},
    };
    for (const Case& k : cases) {
        fs::remove(host("NEW.TXT"));
        fs::remove(host("OLD.TXT"));
        queue_file("C:\\DIR\\NEW.TXT", "hello", kDate, kTime);
        EXPECT_FALSE(fs::exists(host("NEW.TXT"))) << k.what << ": written at once";
        EXPECT_EQ(k.look(), k.expected) << k.what;
        EXPECT_TRUE(g_codes.empty()) << k.what;
    }
    // On the host: the data and the date the program gave.
    fs::remove(host("NEW.TXT"));
    queue_file("C:\\DIR\\NEW.TXT", "hello", kDate, kTime);
    machine_reset();
    EXPECT_EQ(get(host("NEW.TXT")), "hello");
    struct stat st {};
    ASSERT_EQ(stat(host("NEW.TXT").c_str(), &st), 0);
    struct tm when {};
    localtime_r(&st.st_mtime, &when);
    EXPECT_EQ(when.tm_year, 94);
    EXPECT_EQ(when.tm_hour * 3600 + when.tm_min * 60 + when.tm_sec, 10 * 3600 + 30 * 60 + 4);
}

// A file still open is made on the host as soon as anything else reaches for it; a large file or a far
// seek makes it at once; the data is whole either way.
TEST_F(DosWriteBehind, AnOpenFileIsMadeWhenItMustBe) {
    DosHandle w = kNoHandle;
    ASSERT_EQ(dos_create("C:\\DIR\\OPEN.TXT", 0, w), DosError::None);
    uint16_t done = 0;
    ASSERT_EQ(dos_write(w, "abc", 3, done), DosError::None);
    EXPECT_EQ(read_dos("C:\\DIR\\OPEN.TXT"), "abc");
    ASSERT_EQ(dos_write(w, "def", 3, done), DosError::None);
    ASSERT_EQ(dos_close(w), DosError::None);
    EXPECT_EQ(read_dos("C:\\DIR\\OPEN.TXT"), "abcdef");

    ASSERT_EQ(dos_create("C:\\DIR\\FAR.DAT", 0, w), DosError::None);
    ASSERT_EQ(dos_write(w, "x", 1, done), DosError::None);
    uint32_t at = 0;
    ASSERT_EQ(dos_seek(w, static_cast<int32_t>(kWriteBehindFile) + 10, kSeekSet, at), DosError::None);
    ASSERT_EQ(dos_write(w, "y", 1, done), DosError::None);
    EXPECT_TRUE(fs::exists(host("FAR.DAT")));
    ASSERT_EQ(dos_close(w), DosError::None);
    EXPECT_EQ(fs::file_size(host("FAR.DAT")), kWriteBehindFile + 11);

    // Seeking back and over-writing, and a zero-byte write that cuts the file, in memory.
    ASSERT_EQ(dos_create("C:\\DIR\\CUT.TXT", 0, w), DosError::None);
    ASSERT_EQ(dos_write(w, "123456", 6, done), DosError::None);
    ASSERT_EQ(dos_seek(w, 1, kSeekSet, at), DosError::None);
    ASSERT_EQ(dos_write(w, "ab", 2, done), DosError::None);
    ASSERT_EQ(dos_write(w, "", 0, done), DosError::None);
    ASSERT_EQ(dos_seek(w, 0, kSeekEnd, at), DosError::None);
    EXPECT_EQ(at, 3u);
    ASSERT_EQ(dos_close(w), DosError::None);
    EXPECT_EQ(read_dos("C:\\DIR\\CUT.TXT"), "1ab");
}

// A file the host refuses is not lost: the drive's calls fail with a write fault until it is written,
// and at the end a file still refused is named on standard error.
TEST_F(DosWriteBehind, AFileTheHostRefusesIsTriedAgainOrNamed) {
    queue_file("C:\\DIR\\LOST.TXT", "data");
    fs::rename(c.path + "/DIR", c.path + "/AWAY");
    put(c.path + "/DIR", "a file where the folder was");
    EXPECT_EQ(read_dos("C:\\DIR\\LOST.TXT"), "<error 83>");
    EXPECT_EQ(read_dos("C:\\OTHER.TXT"), "<error 83>"); // the drive has failed until the file is written
    ASSERT_FALSE(g_codes.empty());
    EXPECT_EQ(g_codes.back(), (2 << 8) | kCritWriteFault);

    fs::remove(c.path + "/DIR");
    fs::rename(c.path + "/AWAY", c.path + "/DIR");
    EXPECT_EQ(read_dos("C:\\DIR\\LOST.TXT"), "data");

    queue_file("C:\\DIR\\GONE.TXT", "data");
    fs::rename(c.path + "/DIR", c.path + "/AWAY");
    put(c.path + "/DIR", "");
    testing::internal::CaptureStderr();
    write_behind_finish();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The disk cache could not write C:\\DIR\\GONE.TXT: Not a directory.\n");
    fs::remove(c.path + "/DIR");
    fs::rename(c.path + "/AWAY", c.path + "/DIR");
    EXPECT_EQ(read_dos("C:\\DIR\\FIRST.TXT"), "1"); // given up: the drive works again
}

// The end of a run that gives a file up: the record, which called it written, says that the host never
// got it, and the run has failed.
TEST_F(DosWriteBehind, AFileGivenUpAtTheEndIsNamedInTheRecord) {
    const std::string record = d.path + "/run.jsonl";
    setenv("PAKVERO_LOG", record.c_str(), 1);
    run_log_close();
    queue_file("C:\\DIR\\GONE.TXT", "data");
    fs::rename(c.path + "/DIR", c.path + "/AWAY");
    put(c.path + "/DIR", "");
    set_exit_trap(true);
    int status = -1;
    testing::internal::CaptureStderr();
    try {
        host_exit(0);
    } catch (const HostExit& e) {
        status = e.status;
    }
    testing::internal::GetCapturedStderr();
    set_exit_trap(false);
    run_log_close();
    unsetenv("PAKVERO_LOG");
    fs::remove(c.path + "/DIR");
    fs::rename(c.path + "/AWAY", c.path + "/DIR");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(get(record), "{\"event\":\"error\",\"message\":\"The disk cache could not write "
                           "C:\\\\DIR\\\\GONE.TXT: Not a directory.\"}\n"
                           "{\"event\":\"end\",\"status\":1}\n");
}

// Two drives on the same host files: what one has queued, the other finds as written.
TEST_F(DosWriteBehind, ADriveOnTheSameHostFilesSeesWhatAnotherQueued) {
    install([this](MachineProfile& m) {
        m.write_behind = true;
        m.drives[3].host_dir = c.path + "/DIR";
    });
    ASSERT_EQ(dos_mkdir("C:\\DIR\\NEW"), DosError::None);
    write_behind_pause();
    ASSERT_EQ(write_dos("C:\\DIR\\NEW\\IN.TXT", "in"), DosError::None);
    EXPECT_EQ(read_dos("D:\\NEW\\IN.TXT"), "in");
    write_behind_pause();
    ASSERT_EQ(write_dos("C:\\DIR\\TWO.TXT", "two"), DosError::None);
    uint8_t attr = 0;
    EXPECT_EQ(dos_get_attr("D:\\TWO.TXT", attr), DosError::None);
    EXPECT_TRUE(g_codes.empty());
}

// Small files give back the room they were counted for: many of them in a row do not make the program
// wait for the writer to learn how much room the host has left.
TEST_F(DosWriteBehind, SmallFilesLeaveTheWriterAlone) {
    write_behind_pause();
    for (int i = 0; i < 60; ++i) {
        const std::string name = "C:\\DIR\\F" + std::to_string(i) + ".TXT";
        ASSERT_EQ(write_dos(name.c_str(), "small"), DosError::None);
    }
    EXPECT_FALSE(fs::exists(host("F0.TXT"))); // still queued: nothing waited for the writer
    write_behind_wait();
    EXPECT_EQ(fs::file_size(host("F0.TXT")), 5u);
    EXPECT_EQ(fs::file_size(host("F59.TXT")), 5u);
}

// A file closed while the program goes on reaches the host by itself, not only at the next wait.
TEST_F(DosWriteBehind, ALoneFileReachesTheHostUnasked) {
    ASSERT_EQ(write_dos("C:\\DIR\\ALONE.TXT", "alone"), DosError::None);
    std::error_code error;
    for (int i = 0; i < 300 && fs::file_size(host("ALONE.TXT"), error) != 5u; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(fs::file_size(host("ALONE.TXT"), error), 5u);
}

// A few files closed and then the process asked to end: the handler's wait lets them reach the host.
TEST_F(DosWriteBehind, FilesClosedBeforeAnEndingSignalReachTheHost) {
    for (const char* name : {"C:\\DIR\\ONE.TXT", "C:\\DIR\\TWO.TXT"})
        ASSERT_EQ(write_dos(name, "data"), DosError::None);
    write_behind_flush_on_signal();
    EXPECT_EQ(fs::file_size(host("ONE.TXT")), 4u);
    EXPECT_EQ(fs::file_size(host("TWO.TXT")), 4u);
}

} // namespace
