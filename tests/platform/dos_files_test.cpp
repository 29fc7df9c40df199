#include "dos_fixture.h"
#include "platform/bios/interrupts.h"
#include "platform/drives/host_attr.h"

#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using DosFiles = DosMachine;

// Which of the two errors DOS gives depends on where the lookup stops.
TEST_F(DosFiles, PathNotFoundVersusFileNotFound) {
    fs::create_directory(c.sub("DIR"));
    put(c.sub("FILE.TXT"), "x");
    struct Case {
        const char* path;
        DosError error;
    } cases[] = {
        {"C:\\MISSING.TXT", DosError::FileNotFound},
        {"C:\\DIR\\MISSING.TXT", DosError::FileNotFound},
        {"C:\\NODIR\\FILE.TXT", DosError::PathNotFound},
        {"C:\\FILE.TXT\\X", DosError::PathNotFound}, // a file is no directory
        {"C:\\DIR\\..\\..\\NODIR\\X", DosError::PathNotFound},
        {"Q:\\FILE.TXT", DosError::PathNotFound}, // no such drive
        {"C:\\DIR", DosError::AccessDenied},      // a directory cannot be opened
        {"C:\\..\\FILE.TXT", DosError::None},     // ".." at the root stays there
    };
    for (const Case& k : cases) {
        // Starts as no handle so that the value after the call tells whether the open took a slot.
        // The handle, not the expected error, decides on the close, so an open that succeeds
        // unexpectedly does not stay in the table.
        DosHandle h = kNoHandle;
        EXPECT_EQ(dos_open(k.path, kOpenRead, h), k.error) << k.path;
        if (h != kNoHandle)
            dos_close(h);
        else
            EXPECT_EQ(dos_last_error(), static_cast<uint16_t>(k.error)) << k.path;
    }
    // Delete and attribute calls must draw the same line as open: a missing directory on the way
    // is PathNotFound, a missing last name is FileNotFound.
    EXPECT_EQ(dos_delete("C:\\NODIR\\X"), DosError::PathNotFound);
    EXPECT_EQ(dos_delete("C:\\DIR\\X"), DosError::FileNotFound);
    uint8_t attr = 0;
    EXPECT_EQ(dos_get_attr("C:\\NODIR\\X", attr), DosError::PathNotFound);
    EXPECT_EQ(dos_get_attr("C:\\X", attr), DosError::FileNotFound);
}

TEST_F(DosFiles, LookupIgnoresCaseCreatesUpperCaseAndHidesNon83Names) {
    fs::create_directory(c.sub("Sub"));
    put(c.sub("Sub/ReadMe.txt"), "hello");
    put(c.sub("longfilename.txt"), "invisible");
    EXPECT_EQ(read_dos("C:\\SUB\\README.TXT"), "hello");
    EXPECT_EQ(read_dos("c:/sub/readme.TXT"), "hello");
    // Cutting longfilename.txt to eight letters gives LONGFILE.TXT, so a lookup that shortened
    // host names would find the file here.
    EXPECT_EQ(read_dos("C:\\LONGFILE.TXT"), "<error 2>"); // not the long host name, cut to 8.3
    // The directory is found as the host spells it, "Sub", while the new file has no host spelling
    // yet and so gets the upper-case one.
    ASSERT_EQ(write_dos("c:\\sub\\new.dat", "abc"), DosError::None);
    EXPECT_EQ(get(c.sub("Sub/NEW.DAT")), "abc");
    // Writing to an existing file in another spelling keeps its host name.
    ASSERT_EQ(write_dos("C:\\SUB\\README.TXT", "bye"), DosError::None);
    EXPECT_EQ(get(c.sub("Sub/ReadMe.txt")), "bye");
    // An upper-case twin would mean that the create had missed the existing file and made a second
    // one.
    EXPECT_FALSE(fs::exists(c.sub("Sub/README.TXT")));
}

TEST_F(DosFiles, HandlesReadWriteSeekAndModes) {
    DosHandle h = kNoHandle;
    ASSERT_EQ(dos_create("C:\\DATA.BIN", 0, h), DosError::None);
    uint16_t done = 0;
    ASSERT_EQ(dos_write(h, "0123456789", 10, done), DosError::None);
    EXPECT_EQ(done, 10);
    uint32_t pos = 0;
    // Each read moves the position on by one, and the next relative seek counts from there. Seek
    // to 2 and read '2', leaving 3; 3 + 3 = 6, read '6'; one before the end of ten bytes is 9,
    // read '9', leaving 10; 10 - 4 = 6 again.
    struct Seek {
        int32_t offset;
        uint8_t origin;
        uint32_t expect;
        char next;
    } seeks[] = {
        {2, kSeekSet, 2, '2'}, {3, kSeekCur, 6, '6'}, {-1, kSeekEnd, 9, '9'}, {-4, kSeekCur, 6, '6'}};
    for (const Seek& s : seeks) {
        ASSERT_EQ(dos_seek(h, s.offset, s.origin, pos), DosError::None);
        EXPECT_EQ(pos, s.expect);
        char c1 = 0;
        ASSERT_EQ(dos_read(h, &c1, 1, done), DosError::None);
        EXPECT_EQ(c1, s.next);
    }
    // Origins are 0 to 2; one past them is refused as a bad function, not as a bad position.
    EXPECT_EQ(dos_seek(h, 0, 3, pos), DosError::InvalidFunction);
    // A write of no bytes cuts the file at the current position.
    ASSERT_EQ(dos_seek(h, 4, kSeekSet, pos), DosError::None);
    ASSERT_EQ(dos_write(h, "", 0, done), DosError::None);
    EXPECT_EQ(dos_commit(h), DosError::None);
    EXPECT_EQ(dos_close(h), DosError::None);
    // The first close gives the handle up, so the same number is invalid at once.
    EXPECT_EQ(dos_close(h), DosError::InvalidHandle);
    // The cut was made at position 4, which keeps the bytes at 0 to 3.
    EXPECT_EQ(get(c.sub("DATA.BIN")), "0123");

    // The mode belongs to the handle: the file itself may be written, yet a handle opened for
    // reading refuses a write, and one opened for writing refuses a read.
    ASSERT_EQ(dos_open("C:\\DATA.BIN", kOpenRead, h), DosError::None);
    EXPECT_EQ(dos_write(h, "x", 1, done), DosError::AccessDenied);
    dos_close(h);
    ASSERT_EQ(dos_open("C:\\DATA.BIN", kOpenWrite, h), DosError::None);
    char buffer[4];
    EXPECT_EQ(dos_read(h, buffer, 4, done), DosError::AccessDenied);
    dos_close(h);
    EXPECT_EQ(dos_open("C:\\DATA.BIN", 3, h), DosError::InvalidAccessCode);
    EXPECT_EQ(dos_create_new("C:\\DATA.BIN", 0, h), DosError::FileExists);
    // 77 lies beyond the 20 handles a program can have, so the number has to be checked against
    // the table before it is used.
    EXPECT_EQ(dos_read(77, buffer, 1, done), DosError::InvalidHandle);
}

TEST_F(DosFiles, HandleTableHasDosLimit) {
    put(c.sub("A.TXT"), "a");
    std::vector<DosHandle> open;
    DosHandle h = kNoHandle;
    while (dos_open("C:\\A.TXT", kOpenRead, h) == DosError::None) open.push_back(h);
    EXPECT_EQ(open.size(), 15u); // 20 handles, five taken by the standard devices
    // DOS error 4 is "too many open files", not a fault of the path, which had opened until then.
    EXPECT_EQ(dos_last_error(), 4);
    // The loop reuses h, which held the last good handle, so this also shows that a failed open
    // overwrites it. A caller can then not close somebody else's file by mistake.
    EXPECT_EQ(h, kNoHandle);
    for (DosHandle x : open) dos_close(x);
    // The closes must make the slots usable again, or the limit would count opens over the whole
    // run.
    EXPECT_EQ(dos_open("C:\\A.TXT", kOpenRead, h), DosError::None);
    dos_close(h);
}

TEST_F(DosFiles, AttributesAndDatesSurviveReopen) {
    ASSERT_EQ(write_dos("C:\\KEEP.TXT", "data"), DosError::None);
    uint8_t attr = 0;
    ASSERT_EQ(dos_get_attr("C:\\KEEP.TXT", attr), DosError::None);
    EXPECT_EQ(attr, kAttrArchive); // new files are not backed up yet
    ASSERT_EQ(dos_set_attr("C:\\KEEP.TXT", kAttrHidden | kAttrSystem), DosError::None);

    DosHandle h = kNoHandle;
    // A DOS date holds the years since 1980 from bit 9, the month from bit 5 and the day below:
    // 14, 7, 4. A time holds the hour from bit 11, the minute from bit 5 and the seconds halved,
    // so 21 stands for 42.
    uint16_t date = (14 << 9) | (7 << 5) | 4, time = (13 << 11) | (37 << 5) | 21; // 1994-07-04 13:37:42
    ASSERT_EQ(dos_open("C:\\KEEP.TXT", kOpenReadWrite, h), DosError::None);
    ASSERT_EQ(dos_set_ftime(h, date, time), DosError::None);
    uint16_t done = 0;
    ASSERT_EQ(dos_write(h, "more", 4, done), DosError::None); // the given date stays after the write
    ASSERT_EQ(dos_close(h), DosError::None);

    machine_reset(); // a new run: nothing is remembered but what the host keeps
    // The host directory belongs to the fixture, not to the machine, so the new machine finds the
    // same KEEP.TXT on C:.
    install([](MachineProfile&) {});
    ASSERT_EQ(dos_get_attr("C:\\KEEP.TXT", attr), DosError::None);
    EXPECT_EQ(attr, kAttrHidden | kAttrSystem | kAttrArchive); // writing set the archive bit again
    ASSERT_EQ(dos_open("C:\\KEEP.TXT", kOpenRead, h), DosError::None);
    uint16_t d2 = 0, t2 = 0;
    ASSERT_EQ(dos_get_ftime(h, d2, t2), DosError::None);
    EXPECT_EQ(d2, date);
    EXPECT_EQ(t2, time);
    dos_close(h);

    // The host keeps whole seconds; DOS sees two-second steps.
    struct stat st {};
    ASSERT_EQ(stat(c.sub("KEEP.TXT").c_str(), &st), 0);
    struct tm t {};
    // DOS stamps are local time without a zone, so the host's time must be turned into local time
    // before the two can be compared.
    localtime_r(&st.st_mtime, &t);
    EXPECT_EQ(t.tm_sec, 42);
}

// The read-only attribute is read from and written to the host's mode bits: 0444 shows as
// read-only, and setting attributes changes the owner's write bit in turn.
TEST_F(DosFiles, ReadOnlyIsTheHostWritePermission) {
    put(c.sub("RO.TXT"), "x");
    chmod(c.sub("RO.TXT").c_str(), 0444);
    uint8_t attr = 0;
    ASSERT_EQ(dos_get_attr("C:\\RO.TXT", attr), DosError::None);
    EXPECT_TRUE(attr & kAttrReadOnly);
    DosHandle h = kNoHandle;
    EXPECT_EQ(dos_open("C:\\RO.TXT", kOpenWrite, h), DosError::AccessDenied);
    EXPECT_EQ(dos_create("C:\\RO.TXT", 0, h), DosError::AccessDenied);
    EXPECT_EQ(dos_delete("C:\\RO.TXT"), DosError::AccessDenied);
    // Setting attributes replaces the whole set, so naming only the archive bit clears read-only
    // and brings the write permission back.
    ASSERT_EQ(dos_set_attr("C:\\RO.TXT", kAttrArchive), DosError::None);
    struct stat st {};
    stat(c.sub("RO.TXT").c_str(), &st);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    ASSERT_EQ(dos_set_attr("C:\\RO.TXT", kAttrReadOnly), DosError::None);
    // st is a snapshot, so it has to be taken again after each change of attributes.
    stat(c.sub("RO.TXT").c_str(), &st);
    EXPECT_FALSE(st.st_mode & S_IWUSR);
    // The directory bit says what an entry is; a file cannot be given it.
    EXPECT_EQ(dos_set_attr("C:\\RO.TXT", kAttrDirectory), DosError::AccessDenied);
}

TEST_F(DosFiles, DeleteAndRename) {
    fs::create_directory(c.sub("DIR"));
    put(c.sub("A.TXT"), "a");
    put(c.sub("B.TXT"), "b");
    // The refused renames must leave A.TXT where it is, since the rename that succeeds further
    // down still needs it.
    EXPECT_EQ(dos_rename("C:\\A.TXT", "C:\\B.TXT"), DosError::AccessDenied); // the target exists
    EXPECT_EQ(dos_rename("C:\\A.TXT", "D:\\A.TXT"), DosError::NotSameDevice);
    EXPECT_EQ(dos_rename("C:\\A.TXT", "C:\\NODIR\\A.TXT"), DosError::PathNotFound);
    EXPECT_EQ(dos_rename("C:\\NONE.TXT", "C:\\C.TXT"), DosError::FileNotFound);
    // The source is found in either case, and the new name is made in upper case inside the
    // existing DIR.
    ASSERT_EQ(dos_rename("C:\\a.txt", "C:\\dir\\moved.txt"), DosError::None);
    EXPECT_EQ(get(c.sub("DIR/MOVED.TXT")), "a");
    EXPECT_EQ(dos_delete("C:\\DIR"), DosError::AccessDenied);
    ASSERT_EQ(dos_delete("C:\\DIR\\MOVED.TXT"), DosError::None);
    EXPECT_FALSE(fs::exists(c.sub("DIR/MOVED.TXT")));
    EXPECT_EQ(dos_delete("C:\\DIR\\MOVED.TXT"), DosError::FileNotFound);
}

// Replacing takes the old file's name in one step; where there is none it is a rename, and it fails
// as a rename does, or as a delete of what it would replace.
TEST_F(DosFiles, ReplaceTakesAnExistingName) {
    fs::create_directory(c.sub("DIR"));
    put(c.sub("NEW.TXT"), "new");
    put(c.sub("old.txt"), "old text");
    // The target keeps its host spelling: the new content is found under old.txt, and only the
    // source name disappears.
    ASSERT_EQ(dos_replace("C:\\NEW.TXT", "C:\\OLD.TXT"), DosError::None);
    EXPECT_EQ(get(c.sub("old.txt")), "new");
    EXPECT_FALSE(fs::exists(c.sub("NEW.TXT")));
    // Nothing has this name yet, so the call acts as a plain rename, here into another directory.
    ASSERT_EQ(dos_replace("C:\\OLD.TXT", "C:\\DIR\\MOVED.TXT"), DosError::None);
    EXPECT_EQ(get(c.sub("DIR/MOVED.TXT")), "new");
    // Source and target are the same file. Removing the target first would lose the content, so
    // this must succeed and change nothing.
    EXPECT_EQ(dos_replace("C:\\DIR\\MOVED.TXT", "C:\\DIR\\MOVED.TXT"), DosError::None);
    EXPECT_EQ(get(c.sub("DIR/MOVED.TXT")), "new");

    put(c.sub("A.TXT"), "a");
    put(c.sub("RO.TXT"), "ro");
    chmod(c.sub("RO.TXT").c_str(), 0444);
    fs::create_directory(c.sub("SUB"));
    // The cases share A.TXT as source or target, so each refusal must leave it whole for the next
    // one. Replacing A.TXT by the missing NONE.TXT, for example, must not delete A.TXT before the
    // source is found to be missing.
    struct Case {
        const char *from, *to;
        DosError error;
    } cases[] = {
        {"C:\\A.TXT", "C:\\RO.TXT", DosError::AccessDenied}, // read-only: not deleted either
        {"C:\\A.TXT", "C:\\SUB", DosError::AccessDenied},
        {"C:\\SUB", "C:\\A.TXT", DosError::AccessDenied},
        {"C:\\A.TXT", "D:\\A.TXT", DosError::NotSameDevice},
        {"C:\\A.TXT", "C:\\NODIR\\A.TXT", DosError::PathNotFound},
        {"C:\\NONE.TXT", "C:\\A.TXT", DosError::FileNotFound},
        {"C:\\A.TXT", "C:\\NUL", DosError::AccessDenied},
    };
    for (const Case& k : cases) EXPECT_EQ(dos_replace(k.from, k.to), k.error) << k.from << " " << k.to;
    EXPECT_EQ(get(c.sub("A.TXT")), "a");
    EXPECT_EQ(get(c.sub("RO.TXT")), "ro");
}

} // namespace

namespace {

TEST_F(DosFiles, AttributesLiveInMemoryWithoutExtendedAttributes) {
    // Keeps attributes in memory as on a host file system that cannot store them. The switch is
    // not part of the machine, so the test itself turns it off again at the end for the tests
    // after it.
    host_attr_force_memory(true);
    put(c.sub("A.TXT"), "a");
    ASSERT_EQ(dos_set_attr("C:\\A.TXT", kAttrHidden), DosError::None);
    uint8_t attr = 0;
    ASSERT_EQ(dos_get_attr("C:\\A.TXT", attr), DosError::None);
    EXPECT_EQ(attr, kAttrHidden);
    host_attr_reset(); // the next run knows nothing of them
    ASSERT_EQ(dos_get_attr("C:\\A.TXT", attr), DosError::None);
    // With nothing stored, a host file reads as an ordinary one with the archive bit, though it
    // was hidden a moment ago.
    EXPECT_EQ(attr, kAttrArchive);
    host_attr_force_memory(false);
}

// The program reads itself through DOS. The test program's folder is on no drive and its name is no
// 8.3 name, so it appears on the last free letter, read-only, under an alias.
TEST_F(DosFiles, ProgramOpensItselfUnderItsDosPath) {
    EXPECT_STREQ(dos_program_path(), "Y:\\TEST_PLA.EXE");
    std::string image = read_dos(dos_program_path());
    EXPECT_EQ(image.substr(0, 4), "\x7f"
                                  "ELF");
    DosHandle h = kNoHandle;
    EXPECT_EQ(dos_open(dos_program_path(), kOpenReadWrite, h), DosError::AccessDenied);
    EXPECT_EQ(dos_create("Y:\\NEW.TXT", 0, h), DosError::AccessDenied);
    uint16_t attr = 0;
    EXPECT_EQ(dos_ioctl_remote(25, attr), DosError::None);
    EXPECT_EQ(attr, 0x1000);
}

} // namespace

// The register queries a script may make about its handles and directories.
TEST_F(DosFiles, RegisterQueriesDescribeHandlesAndTheCurrentDirectory) {
    auto call = [](uint16_t ax, uint16_t bx, uint16_t dx, void* buffer = nullptr) {
        Registers r;
        r.ax = ax;
        r.bx = bx;
        r.dx = dx;
        r.buffer = buffer;
        pc_interrupt(0x21, r);
        return r;
    };
    put(d.sub("OLD.TXT"), "old");
    DosHandle h = kNoHandle;
    ASSERT_EQ(dos_open("D:\\OLD.TXT", kOpenReadWrite, h), DosError::None);
    EXPECT_EQ(call(0x4400, static_cast<uint16_t>(h), 0).dx, 0x0043); // drive D:, not written yet
    uint16_t done = 0;
    ASSERT_EQ(dos_write(h, "x", 1, done), DosError::None);
    EXPECT_EQ(call(0x4400, static_cast<uint16_t>(h), 0).dx, 0x0003);
    ASSERT_EQ(dos_close(h), DosError::None);
    Registers closed = call(0x4400, static_cast<uint16_t>(h), 0);
    EXPECT_TRUE(closed.carry);
    EXPECT_EQ(closed.ax, 6); // invalid handle

    fs::create_directories(c.sub("ONE/TWO"));
    ASSERT_EQ(dos_chdir("C:\\ONE\\TWO"), DosError::None);
    char path[64] = "unchanged";
    Registers cwd = call(0x4700, 0, 0, path);
    EXPECT_FALSE(cwd.carry);
    EXPECT_EQ(cwd.ax, 0x0100);
    EXPECT_STREQ(path, "ONE\\TWO");
    EXPECT_EQ(call(0x4700, 0, 4, path).ax, 0x0100); // D: by number
    EXPECT_STREQ(path, "");
    Registers absent = call(0x4700, 0, 2, path); // B:
    EXPECT_TRUE(absent.carry);
    EXPECT_EQ(absent.ax, 15); // invalid drive
}

// A file meets a host disk without room for it: DOS's disk-full answers (a short write, or the disk-full
// error of data that waited in memory), which the program reports as such, not a refusal. The small disk is a
// tmpfs in a mount namespace of the test's own child.
TEST_F(DosFiles, AHostDiskWithoutRoomForAFileWrittenInMemoryIsFull) {
    constexpr int kNoNamespace = 77;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWNS) != 0) {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(kNoNamespace);
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", c.path.c_str(), "tmpfs", 0, "size=64k") != 0)
            _exit(kNoNamespace);
        install([](MachineProfile& m) { m.write_behind = true; }); // C: on the small disk
        DosHandle h = kNoHandle;
        if (dos_create("C:\\BIG.DAT", 0, h) != DosError::None) _exit(1);
        // A disk this full is written directly, so the write that does not fit is cut short; data that
        // waited in memory all the same would meet the full disk at the commit.
        const std::string piece(8192, 'x');
        bool cut = false;
        for (int i = 0; i < 16 && !cut; ++i) {
            uint16_t done = 0;
            if (dos_write(h, piece.data(), uint16_t(piece.size()), done) != DosError::None) _exit(2);
            cut = done != piece.size();
        }
        DosError e = dos_commit(h);
        _exit(cut || e == DosError::InsufficientDiskSpace ? 0 : 10 + int(e));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "no mount namespace for a small tmpfs here";
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: not created, 2: a write refused, 10 + the DOS error of the commit";
}
