/*
 * Tests the file operations against a small DOS PC, mostly in pairs of behaviours: with a caption
 * a failure puts up a box or ends the run, with a null caption it only returns a value. Tests
 * queue the answering keys first, then run the operation, directly or under run_to_exit() or
 * run_to_end() when it may end the run, and last compare the recorded boxes and key waits. For
 * retries, an action stored in at_next_wait() is run by wait_hook() while the question is up, so
 * that the second attempt meets a changed disk.
 */
#include "files/file_ops.h"
#include "files/files_fixture.h"
#include "runtime/alloc.h"
#include "runtime/exit_capture.h"

#include <algorithm>
#include <cstring>
#include <functional>

using namespace answer_keys;

namespace {

// Something to do at the next key wait, after the boxes have been recorded (a disk "inserted", a file
// made), so that a retry can succeed.
std::function<void()>& at_next_wait() {
    // Static, so that the plain function wait_hook() and the tests share one slot, which is empty
    // when there is nothing to do.
    static std::function<void()> action;
    return action;
}

// Recording comes first, so the boxes are kept as they were before the action. The slot is emptied
// before the call: a moved-from std::function need not be empty, and this way the action runs once
// and could itself store another.
void wait_hook() {
    record_key_wait();
    if (auto action = std::move(at_next_wait())) {
        at_next_wait() = nullptr;
        action();
    }
}

const char* const kRetryAbort = "Do you want to Retry or Abort (R/A)?";

// Each drive serves a kind of failure: A: has no disk, B: is write-protected, D: has only 3000
// bytes free. C: is the ordinary drive, with the 10 bytes of DATA.BIN that the read tests count
// on.
struct FileOpsTest : FilesTest {
    void SetUp() override {
        folder("c");
        folder("d");
        host_file("c/DATA.BIN", "0123456789");
        host_file("b/OLD.TXT", "old");
        boot("[drives.A]\nkind = \"removable\"\nno_disk = true\n"
             "[drives.B]\npath = \"@/b\"\nkind = \"removable\"\nwrite_protected = true\n"
             "[drives.C]\npath = \"@/c\"\n"
             "[drives.D]\npath = \"@/d\"\ncapacity = 100000\nfree = 3000\n");
        bios_set_key_wait_hook(wait_hook);
    }
    // The slot outlives the test, and an action may hold the test's this pointer; one that never
    // ran must not be left for the next test.
    void TearDown() override {
        at_next_wait() = nullptr;
        FilesTest::TearDown();
    }
    // A fresh screen that still runs the test's action at the next key wait.
    static void restart() {
        start_ui();
        // The hook has to be set again after start_ui(), or the stored action would not run at the
        // wait.
        bios_set_key_wait_hook(wait_hook);
    }
    static DosHandle open_data(uint16_t mode = kModeRead) {
        DosHandle h = s_open_file("C:\\DATA.BIN", mode, 0, nullptr);
        EXPECT_NE(h, kNoHandle);
        return h;
    }
};

} // namespace

// Every captioned failure names itself with the DOS sentence above it, asks Retry or Abort, and A ends
// the run.
TEST_F(FileOpsTest, CaptionedFailuresShowTheirMessageAndAbortEndsTheRun) {
    struct Case {
        const char* what;
        std::function<void()> op;
        // A pointer, because the table is built before start_ui() runs for the case; the box
        // number is read through it only after the operation.
        const int* box;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"open",
         [] { s_open_file("C:\\NOPE.TXT", kModeRead, 0, "open_in"); },
         &retry_box,
         {"No such file or directory", "Unable to open file: C:\\NOPE.TXT", "open_in", kRetryAbort}},
        {"open on a drive without disk",
         [] { s_open_file("A:\\SETUP.RED", kModeRead, 0, "read_lib 7"); },
         &retry_box,
         {"Disk Error on Drive A: Drive not ready", "Unable to open file: A:\\SETUP.RED", "read_lib 7",
          kRetryAbort}},
        {"read past the end",
         [] {
             // DATA.BIN holds 10 bytes, so 20 cannot be filled. DOS does not count a short read as
             // an error, so no DOS sentence stands above the message.
             char buffer[20];
             s_read(open_data(), buffer, 20, "copy_file");
         },
         &retry_box,
         {"Unable to read file", kRetryAbort}},
        {"seek",
         [] { s_seek(99, 5, kSeekSet, "SETUP.RED", "open_in"); },
         &retry_box,
         {"Invalid handle", "open_in", "Unable to seek to proper file position: s_seek",
          "Attempting to seek using fh: 99, position: 5, mode: 0", "File: SETUP.RED", kRetryAbort}},
        {"close",
         [] {
             DosHandle h = 99;
             s_close(&h, "SETUP.RED", "install 1");
         },
         &retry_box,
         {"Invalid handle", "Unable to close file: SETUP.RED", "install 1", kRetryAbort}},
        {"write on a handle opened for reading",
         [] { s_write('C', "abcd", 4, open_data(), "f_ram 1"); },
         &error_box,
         {"Access denied", "Unable to write file", kRetryAbort}},
        {"write on a protected diskette",
         [] {
             DosHandle h = kNoHandle;
             // Opened straight through DOS for reading and writing, so that the open succeeds and
             // the write is what meets the protected diskette.
             dos_open("B:\\OLD.TXT", kOpenReadWrite, h);
             s_write('B', "abcd", 4, h, "@Write: Could not write to file");
         },
         &error_box,
         {"Disk Error on Drive B: Attempt to write on protected diskette", "Unable to write file",
          kRetryAbort}},
        {"set date and time",
         [] { s_set_ftime(99, 0x21A16000, "C:\\APP\\MAIN.EXE", "flushram"); },
         &retry_box,
         {"flushram", "Invalid handle", "Unable to change time/date information",
          "for file: C:\\APP\\MAIN.EXE", "Do you want to Abort, Retry, or Ignore (A/R/I)?"}},
    };
    for (const Case& c : cases) {
        start_ui();
        last_error_text(nullptr);
        // A answers the question with Abort; Enter leaves the closing box, which the last check
        // expects at the final key wait.
        push_keys({kA, kEnter});
        EXPECT_EQ(run_to_exit(c.op), 1) << c.what;
        auto shown = shown_lines(*c.box);
        ASSERT_FALSE(shown.empty()) << c.what;
        EXPECT_EQ(shown.front(), c.lines) << c.what;
        EXPECT_EQ(lines_at_wait(key_waits().back(), notice_box), kTerminatedLines) << c.what;
    }
}

TEST_F(FileOpsTest, RetryRepeatsTheOperation) {
    // The file appears while the question is up: the second open finds it.
    push_keys({kR});
    at_next_wait() = [this] { host_file("c/LATE.TXT", "late"); };
    DosHandle h = kNoHandle;
    // run_to_exit() gives -1 when the operation returns without ending the run, so here the retry
    // must have succeeded.
    ASSERT_EQ(run_to_exit([&] { h = s_open_file("C:\\LATE.TXT", kModeRead, 0, "open_in"); }), -1);
    EXPECT_NE(h, kNoHandle);
    EXPECT_EQ(key_waits().size(), 1u);
    s_close(&h, "LATE.TXT", "test");
    EXPECT_EQ(h, kNoHandle);

    // A short read is read again from where the handle stands, not from where the read began.
    restart();
    push_keys({kR});
    at_next_wait() = [this] { std::ofstream(dir.sub("c/DATA.BIN"), std::ios::app) << "ABCDEF"; };
    DosHandle data = open_data();
    char buffer[8] = {};
    ASSERT_EQ(s_read(data, buffer, 6, "copy_file"), 6);
    int got = 0;
    // The first read took "012345". This one finds only "6789", 4 of 6 bytes, and the handle now
    // stands at 10. The action appends "ABCDEF", and the retry reads those 6 bytes. Starting again
    // from 6 would give "6789AB" instead.
    ASSERT_EQ(run_to_exit([&] { got = s_read(data, buffer, 6, "copy_file"); }), -1);
    EXPECT_EQ(got, 6);
    EXPECT_EQ(std::string(buffer, 6), "ABCDEF");
    s_close(&data, "DATA.BIN", "test");

    // Ignore gives up on the date and time.
    restart();
    push_keys({kI});
    // With a null file name the box leaves out its "for file:" line, as the list below shows.
    EXPECT_EQ(s_set_ftime(99, 0x21A16000, nullptr, "flushram"), -1);
    EXPECT_EQ(
        shown_lines(retry_box).front(),
        (std::vector<std::string>{"flushram", "Invalid handle", "Unable to change time/date information",
                                  "Do you want to Abort, Retry, or Ignore (A/R/I)?"}));
}

TEST_F(FileOpsTest, UncaptionedFailuresReturnQuietly) {
    char buffer[20];
    DosHandle bad = 99;
    // Without a caption each failure is told by its return value alone: kNoHandle from an open, -1
    // from the others, 0 from s_get_ftime(). No keys are queued, and the last check confirms that
    // none was waited for.
    EXPECT_EQ(s_open_file("C:\\NOPE.TXT", kModeRead, 0, nullptr), kNoHandle);
    EXPECT_EQ(s_seek(bad, 0, kSeekSet, "X", nullptr), -1);
    EXPECT_EQ(s_close(&bad, "X", nullptr), -1);
    EXPECT_EQ(s_set_ftime(bad, 0x21A16000, "X", nullptr), -1);
    EXPECT_EQ(s_write('C', "x", 1, bad, nullptr), -1);
    DosHandle h = open_data();
    EXPECT_EQ(s_read(h, buffer, 20, nullptr), 10); // a short read is no failure here
    EXPECT_EQ(s_get_ftime(bad), 0u);
    EXPECT_TRUE(key_waits().empty());
}

TEST_F(FileOpsTest, NamedOperationsReturnTheDosError) {
    struct Case {
        const char* what;
        std::function<int()> op;
        int result;
    };
    // The rows run in order and build on each other. C:\NEW must exist before DATA.BIN is moved
    // into it, and the read-only mark must be taken off before the second delete can work. The
    // step back to the root comes before the removal because DOS does not remove the current
    // directory. The results are DOS error codes: 2 is file not found, 3 path not found, 5 access
    // denied.
    const Case cases[] = {
        {"make", [] { return make_dir("C:\\NEW"); }, 0},
        {"make again", [] { return make_dir("C:\\NEW"); }, 5},
        {"rename", [] { return rename_file("C:\\DATA.BIN", "C:\\NEW\\DATA.OLD"); }, 0},
        {"rename a missing file", [] { return rename_file("C:\\DATA.BIN", "C:\\X.BIN"); }, 2},
        {"read-only", [] { return set_file_attr("C:\\NEW\\DATA.OLD", kAttrReadOnly); }, 0},
        {"delete a read-only file", [] { return delete_file("C:\\NEW\\DATA.OLD"); }, 5},
        {"writable", [] { return set_file_attr("C:\\NEW\\DATA.OLD", 0); }, 0},
        {"delete", [] { return delete_file("C:\\NEW\\DATA.OLD"); }, 0},
        {"enter", [] { return change_dir("C:\\NEW", "mkpath"); }, 0},
        {"leave", [] { return change_dir("\\", nullptr); }, 0},
        {"remove", [] { return remove_dir("C:\\NEW"); }, 0},
        {"enter a missing directory", [] { return change_dir("C:\\NEW", nullptr); }, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(c.op(), c.result) << c.what;
    uint8_t attr = 0xFF;
    EXPECT_EQ(get_file_attr("C:\\NOPE", &attr), 2);

    // C:\NEW was removed by the table above. With a caption the same failure is fatal, and the
    // caption is the message.
    Ending end = run_to_end([] { change_dir("C:\\NEW", "Unable to change to new directory"); });
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.err, "\n\nFATAL ERROR:Unable to change to new directory\n\n");

    dos_putenv("PAKVERO_X=1");
    EXPECT_STREQ(env_lookup("PAKVERO_X"), "1");
    // A name of 409 characters that begins with the variable just set: it must not be taken for
    // that variable.
    std::string long_name = "PAKVERO_X" + std::string(400, 'Y');
    EXPECT_EQ(env_lookup(long_name.c_str()), nullptr);
}

TEST_F(FileOpsTest, FullDiskEndsTheRunWithTheFreeSpace) {
    DosHandle h =
        s_open_file("D:\\BIG.DAT", kModeWrite | kModeCreate | kModeTruncate, kPermRead | kPermWrite, nullptr);
    ASSERT_NE(h, kNoHandle);
    std::string data(5000, 'x');
    push_keys({kEsc, kEnter});
    // 5000 bytes do not fit in the 3000 free on D:. There is no Retry or Abort here: Esc leaves
    // the message, Enter the closing box, and the run ends with 1. The message names the full 5000
    // asked for.
    EXPECT_EQ(run_to_exit([&] { s_write('D', data.data(), 5000, h, "f_ram 1"); }), 1);
    ASSERT_EQ(key_waits().size(), 2u);
    EXPECT_EQ(lines_at_wait(key_waits()[0], error_box),
              (std::vector<std::string>{"Insufficient disk space", "Unable to write file",
                                        "Drive D: only has 0 bytes free, and this",
                                        "installation program must write 5000 bytes to continue.",
                                        "Press the [Esc] key..."}));
    EXPECT_EQ(lines_at_wait(key_waits().back(), error_box), kTerminatedLines);
}

TEST_F(FileOpsTest, SearchesSeeHiddenAndSystemEntries) {
    DosHandle h = kNoHandle;
    ASSERT_EQ(dos_create("C:\\HIDDEN.SYS", kAttrHidden | kAttrSystem, h), DosError::None);
    dos_close(h);
    ASSERT_EQ(dos_mkdir("C:\\SUB"), DosError::None);
    struct Case {
        const char* path;
        bool exists, directory;
        int32_t size;
    };
    // file_exists() is true for a directory too, so is_directory() is needed to tell them apart. A
    // size of 0 is an empty file, while -1 means a directory or nothing there. Case does not
    // matter in names, and an empty path names nothing.
    const Case cases[] = {
        {"C:\\DATA.BIN", true, false, 10}, {"C:\\HIDDEN.SYS", true, false, 0}, {"C:\\SUB", true, true, -1},
        {"C:\\NOPE", false, false, -1},    {"c:\\data.bin", true, false, 10},  {"", false, false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file_exists(c.path), c.exists) << c.path;
        EXPECT_EQ(is_directory(c.path), c.directory) << c.path;
        EXPECT_EQ(file_size(c.path), c.size) << c.path;
    }
}

TEST_F(FileOpsTest, DirFindWalksAPatternWithTheDirectoryInFront) {
    ASSERT_EQ(dos_mkdir("C:\\DOCS"), DosError::None);
    host_file("c/DOCS/A.TXT", "a");
    host_file("c/DOCS/B.TXT", "b");
    host_file("c/DOCS/C.DOC", "c");
    struct Case {
        const char* pattern;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"C:\\DOCS\\*.TXT", {"C:\\DOCS\\A.TXT", "C:\\DOCS\\B.TXT"}},
        {"C:\\DOCS\\?.DOC", {"C:\\DOCS\\C.DOC"}},
        {"C:\\DOCS\\*.XYZ", {}},
    };
    for (const Case& c : cases) {
        DosFindRecord record{};
        char path[260];
        std::vector<std::string> found;
        // true starts a search and false goes on with it. The same record has to be passed each
        // time, since it carries the search from one call to the next. The path is rewritten on
        // each find, so it is copied into the list at once.
        int result = EDirFind(true, c.pattern, &record, 0x27, path);
        for (; result == 0; result = EDirFind(false, c.pattern, &record, 0x27, path)) found.push_back(path);
        // Sorted, so that the test does not depend on the order in which the entries are found.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.found) << c.pattern;
        // 18 is the DOS code for no more files; it ends a search that found some as well as one
        // that found none.
        EXPECT_EQ(result, 18) << c.pattern;
    }
    DosFindRecord record{};
    char path[260];
    EXPECT_EQ(EDirFind(true, "", &record, 0x27, path), 1);
    // Without a directory part the drive alone stays in front.
    dos_select_drive(2);
    ASSERT_EQ(dos_chdir("\\DOCS"), DosError::None);
    ASSERT_EQ(EDirFind(true, "C:C.*", &record, 0x27, path), 0);
    EXPECT_STREQ(path, "C:C.DOC");
}

TEST_F(FileOpsTest, CurrentDirectoryWithDriveIntoBufferOrNewBlock) {
    ASSERT_EQ(dos_mkdir("C:\\WORK"), DosError::None);
    dos_select_drive(2);
    ASSERT_EQ(dos_chdir("\\WORK"), DosError::None);
    char buffer[8];
    char* out = nullptr;
    // "C:\WORK" is 7 characters, so with its closing zero it just fills the 8 bytes.
    EXPECT_EQ(EGetCWD(&out, buffer, sizeof buffer, nullptr), 0);
    EXPECT_EQ(out, buffer);
    EXPECT_STREQ(buffer, "C:\\WORK");
    EXPECT_EQ(EGetCWD(&out, buffer, 5, nullptr), 0);
    EXPECT_STREQ(buffer, "C:\\W"); // size - 1 characters
    out = nullptr;
    // With no buffer given, a new block is returned through out, and the caller has to free it
    // with EMemFree().
    EXPECT_EQ(EGetCWD(&out, nullptr, 100, "main"), 0);
    EXPECT_STREQ(out, "C:\\WORK");
    EMemFree(&out);
}

TEST_F(FileOpsTest, CopyKeepsDateTimeAndCopiesHiddenFiles) {
    // Larger than one buffer, so that the copy goes round more than once.
    std::string content;
    for (int i = 0; i < 70000; ++i) content += static_cast<char>('A' + i % 26);
    host_file("c/SECRET.DAT", content);
    ASSERT_EQ(dos_set_attr("C:\\SECRET.DAT", kAttrHidden), DosError::None);
    DosHandle h = s_open_file("C:\\SECRET.DAT", kModeRead, 0, nullptr);
    ASSERT_EQ(dos_set_ftime(h, 0x1A2B, 0x6C21), DosError::None);
    dos_close(h);

    // The spaces before the target name are dropped: the copy is read back below as plain
    // COPY.DAT. The result is the number of bytes copied.
    EXPECT_EQ(s_copy("C:\\SECRET.DAT", "  C:\\COPY.DAT"), 70000);
    EXPECT_EQ(host_read("c/COPY.DAT"), content);
    h = s_open_file("C:\\COPY.DAT", kModeRead, 0, nullptr);
    // The two 16-bit halves set above come back as one number, the first of them, 0x1A2B, in the
    // high half.
    EXPECT_EQ(s_get_ftime(h), 0x1A2B6C21u);
    dos_close(h);
    EXPECT_TRUE(key_waits().empty());
}

TEST_F(FileOpsTest, CopyFailuresAreFatal) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    // Neither failure asks to retry. The second case uses a file that exists, so that it gets past
    // the input check and fails on the output; the missing directory NODIR is not made for it.
    const Case cases[] = {
        {"C:\\NONE.DAT", "C:\\X.DAT", "s_copy: input file \"C:\\NONE.DAT\" does not exist\n"},
        {"C:\\DATA.BIN", "C:\\NODIR\\X.DAT",
         "s_copy: Unable to open output file \"C:\\NODIR\\X.DAT\" for copying\n"},
    };
    for (const Case& c : cases) {
        Ending end = run_to_end([&] { s_copy(c.from, c.to); });
        EXPECT_EQ(end.status, 1) << c.from;
        EXPECT_EQ(end.err, std::string("\n\nFATAL ERROR:") + c.message + "\n\n") << c.from;
    }
}

// "Not there" answers a question; it must not lend its sentence to a later message about something else.
TEST_F(FileOpsTest, ProbesLeaveNoErrorBehind) {
    EXPECT_FALSE(file_exists("C:\\NOPE.TXT"));
    EXPECT_FALSE(is_directory("C:\\NODIR\\X"));
    EXPECT_EQ(file_size("C:\\NOPE.TXT"), -1);
    EXPECT_EQ(last_error_text(nullptr), nullptr);

    // The file is not there yet, so the open has to create it, and that must leave no "No such
    // file or directory" behind.
    DosHandle h = s_open_file("C:\\NEW.TXT", kModeReadWrite | kModeCreate, kPermWrite, nullptr);
    EXPECT_NE(h, kNoHandle);
    EXPECT_EQ(last_error_text(nullptr), nullptr) << "the existence check before the create";
    s_close(&h, "C:\\NEW.TXT", nullptr);

    // A real failure still leaves its sentence for the message that follows.
    EXPECT_EQ(s_open_file("C:\\NOPE.TXT", kModeRead, 0, nullptr), kNoHandle);
    EXPECT_STREQ(last_error_text(nullptr), "No such file or directory");
}
