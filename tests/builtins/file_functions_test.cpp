/*
 * Runs small scripts that call the file built-ins, then checks the value each call leaves and what
 * is really on the host disk. The host helpers put, get and there bypass DOS, while attr and
 * dos_open go through it, so a test prepares a file from one side and inspects it from the other.
 * Most tests walk a table: they rebuild the drive folders, run one call, then compare n() (the
 * script's @NUM) and the files. Where a call must fail, run returns a Stop whose status and
 * message lines are compared. OUTSIDE.TXT lies beside folder d and shows whether a call climbed
 * out of D:.
 */
#include "codec/crc.h"
#include "file_script.h"

namespace {

using FileFunctions = FileScript;

TEST_F(FileFunctions, QueriesOfFilesAndDirectories) {
    put("d/README.TXT", "hello");
    put("d/EMPTY.DAT", "");
    put("d/HIDDEN.SYS", "abc");
    put("d/SUB/INNER.TXT", "x");
    // put writes on the host and knows nothing of DOS attributes, so they are set through DOS once
    // the file exists.
    attr("D:\\HIDDEN.SYS", kAttrHidden | kAttrSystem);
    // The expected value comes from the same routine over the same five bytes, so the cases below
    // test how the file is found and read, not the checksum arithmetic.
    const int32_t hello = crc16_update(kCrcStart, "hello", 5);
    struct Case {
        std::string call;
        int32_t value;
    };
    // The raw strings keep both backslashes: the script holds D:\\README.TXT and its own string
    // escape makes D:\README.TXT of it. The values separate "empty" from "not a readable file":
    // @FILESIZE gives 0 for EMPTY.DAT but -1 for a missing name, a directory or a drive without a
    // disk.
    const Case cases[] = {
        {R"(@EXISTS "D:\\README.TXT")", 1},
        {R"(@EXISTS("d:\\readme.txt"))", 1},
        {R"(@EXISTS("D:\\*.SYS"))", 1}, // hidden and system entries count
        {R"(@EXISTS("D:\\SUB"))", 1},
        {R"(@EXISTS("D:\\NONE.*"))", 0},
        {R"(@EXISTS(""))", 0},
        {R"(@EXISTS("A:\\*.*"))", 0},             // no disk in the drive
        {R"(@EXISTS("D:\\..\\OUTSIDE.TXT"))", 0}, // ".." stops at the drive's root
        {R"(@DIREXISTS("D:\\SUB"))", 1},
        {R"(@DIREXISTS("D:\\SUB\\"))", 1},
        {R"(@DIREXISTS("D:\\README.TXT"))", 0},
        {R"(@DIREXISTS(""))", 0},
        {R"(@FILESIZE("D:\\README.TXT"))", 5},
        {R"(@FILESIZE("D:\\EMPTY.DAT"))", 0},
        {R"(@FILESIZE("D:\\HIDDEN.SYS"))", 3},
        {R"(@FILESIZE("D:\\NONE.TXT"))", -1},
        {R"(@FILESIZE("D:\\SUB"))", -1},
        {R"(@FILESIZE("A:\\X.TXT"))", -1},
        {R"(@FILESIZE("D:\\..\\OUTSIDE.TXT"))", -1},
        {R"(@CRCFILE("D:\\README.TXT"))", hello},
        {R"(@FILECRC("d:\\readme.txt"))", hello},
        {R"(@CRCFILE("D:\\EMPTY.DAT"))", 0xFFFF}, // nothing folded in: the start value
        {R"(@CRCFILE("D:\\NONE.TXT"))", -1},
        {R"(@CRCFILE("A:\\X.TXT"))", -1},
        {R"(@CRCFILE("D:\\..\\OUTSIDE.TXT"))", -1},
    };
    // These calls only read, so one set of files serves the whole table and nothing is rebuilt
    // between cases.
    for (const Case& c : cases) {
        run_clean("@NUM = " + c.call + "\r\n");
        EXPECT_EQ(n(), c.value) << c.call;
    }
}

TEST_F(FileFunctions, CrcOfAFileLongerThanTheBuffer) {
    std::string data;
    // 70000 is more than a 16-bit count can hold (65535) and is not a multiple of any power of two
    // above 16, so a reader with such a buffer ends on a partly filled one.
    for (int i = 0; i < 70000; ++i) data += char(i * 7);
    put("d/BIG.BIN", data);
    run_clean(R"(@NUM = @CRCFILE("D:\\BIG.BIN"))"
              "\r\n");
    // The whole string is folded in with a single call here; the built-in agrees only if it
    // carries the running checksum from one buffer to the next.
    EXPECT_EQ(n(), crc16_update(0xFFFF, data.data(), data.size()));
}

TEST_F(FileFunctions, CopyToDirectoriesPatternsAndFiles) {
    struct Case {
        std::string call;
        std::vector<std::pair<std::string, std::string>> after; // host file and content ("<none>")
    };
    const Case cases[] = {
        {R"(@COPY("D:\\SRC\\*.TXT", "D:\\DOCS"))",
         {{"d/DOCS/A.TXT", "a"}, {"d/DOCS/B.TXT", "b"}, {"d/DOCS/H.TXT", "h"}, {"d/DOCS/C.DAT", "<none>"}}},
        {R"(@COPY("D:\\SRC\\*.TXT", "D:\\DOCS\\"))", {{"d/DOCS/A.TXT", "a"}, {"d/DOCS/H.TXT", "h"}}},
        {R"(@COPY("d:\\src\\*.txt", "D:\\DOCS\\*.BAK"))",
         {{"d/DOCS/A.BAK", "a"}, {"d/DOCS/B.BAK", "b"}, {"d/DOCS/A.TXT", "<none>"}}},
        {R"(@COPY("D:\\SRC\\A.TXT", "D:\\DOCS\\NEW.TXT  "))", {{"d/DOCS/NEW.TXT", "a"}}},
        {R"(@COPY("D:\\SRC\\?.TXT", "D:\\ONE.TXT"))", {{"d/ONE.TXT", "h"}}}, // each in turn: the last stays
        {R"(@COPY("D:\\SRC\\C.DAT", "D:\\"))", {{"d/C.DAT", "c"}}},
        {R"(@COPY("D:\\SRC\\C.DAT", "D:*.BAK"))", {{"d/C.BAK", "c"}}}, // the drive's current directory
        {R"(@COPY("D:\\SRC\\NONE.*", "D:\\DOCS"))", {{"d/DOCS/NONE", "<none>"}}},
        {R"(@COPY("D:\\SRC\\A.TXT", "D:\\SRC\\A.TXT"))", {{"d/SRC/A.TXT", "a"}}}, // not emptied
        {R"(@COPY("D:\\SRC\\*.*", "D:\\SRC\\*.*"))", {{"d/SRC/B.TXT", "b"}}},
        {R"(@COPY("D:\\SRC\\*.*", "D:\\..\\..\\"))", {{"d/C.DAT", "c"}, {"C.DAT", "<none>"}}},
    };
    for (const Case& c : cases) {
        clear_d();
        put("d/SRC/A.TXT", "a");
        put("d/SRC/B.TXT", "b");
        put("d/SRC/H.TXT", "h");
        put("d/SRC/C.DAT", "c");
        // put creates the parent folders, so this empty file is there to make DOCS exist. Without
        // it D:\DOCS would be a free name and no directory to copy into.
        put("d/DOCS/KEEP", "");
        // H.TXT is hidden so that the pattern cases also show that hidden files are copied.
        attr("D:\\SRC\\H.TXT", kAttrHidden);
        run_clean(c.call + "\r\n");
        for (const auto& [file, content] : c.after) EXPECT_EQ(get(file), content) << c.call << " " << file;
    }
    EXPECT_EQ(get("OUTSIDE.TXT"), "outside");
}

TEST_F(FileFunctions, CopyKeepsTheDateAndStopsOnAProtectedDrive) {
    put("d/A.TXT", "a");
    DosHandle h = kNoHandle;
    ASSERT_EQ(dos_open("D:\\A.TXT", kOpenReadWrite, h), DosError::None);
    // The stamp is set by hand on an open handle, so a copy that merely received the time of
    // copying could not match it.
    dos_set_ftime(h, 0x2A21, 0x6000);
    dos_close(h);
    run_clean(R"(@COPY("D:\\A.TXT", "C:\\B.TXT"))"
              "\r\n");
    ASSERT_EQ(dos_open("C:\\B.TXT", kOpenRead, h), DosError::None);
    uint16_t date = 0, time = 0;
    dos_get_ftime(h, date, time);
    dos_close(h);
    EXPECT_EQ(date, 0x2A21);
    EXPECT_EQ(time, 0x6000);

    // Every failure of the copy is fatal.
    Stop stop = run(R"(@COPY("D:\\A.TXT", "E:\\B.TXT"))"
                    "\r\n");
    // E: is write-protected, so the target cannot be created; the script must stop with status 1
    // and leave no B.TXT behind.
    EXPECT_EQ(stop.status, 1);
    EXPECT_FALSE(there("e/B.TXT"));
}

TEST_F(FileFunctions, RenameInTheSourceDirectory) {
    struct Case {
        std::string call;
        std::vector<std::pair<std::string, std::string>> after;
    };
    // The new name is applied in the directory of the source, not in the current one. With *.TXT
    // to *.BAK, OLD.TXT becomes OLD.BAK while TAKEN.TXT stays, because TAKEN.BAK exists; the
    // script still runs to its end. With *.*, SUB becomes SUB.OLD, but X itself must keep its
    // name, hence the check that d/X.OLD is absent.
    const Case cases[] = {
        {R"(@RENAME("D:\\X\\OLD.TXT", "NEW.TXT"))", {{"d/X/NEW.TXT", "old"}, {"d/X/OLD.TXT", "<none>"}}},
        {R"(@RENAME("d:\\x\\*.txt", "*.BAK"))",
         {{"d/X/OLD.BAK", "old"}, {"d/X/TAKEN.BAK", "taken"}, {"d/X/TAKEN.TXT", "taken"}}},
        // An existing name is left alone.
        {R"(@RENAME("D:\\X\\OLD.TXT", "TAKEN.TXT"))", {{"d/X/OLD.TXT", "old"}, {"d/X/TAKEN.TXT", "taken"}}},
        {R"(@RENAME("D:\\X\\SUB", "DIR2"))", {{"d/X/DIR2/IN.TXT", "in"}}}, // directories too
        {R"(@RENAME("D:\\X\\*.*", "*.OLD"))", {{"d/X/SUB.OLD/IN.TXT", "in"}, {"d/X.OLD", "<none>"}}},
        {R"(@RENAME("D:\\X\\OLD.TXT", "..\\..\\..\\UP.TXT"))", {{"d/UP.TXT", "old"}, {"UP.TXT", "<none>"}}},
        {R"(@RENAME("D:\\X\\NONE.TXT", "NEW.TXT"))", {{"d/X/NEW.TXT", "<none>"}}},
    };
    for (const Case& c : cases) {
        clear_d();
        put("d/X/OLD.TXT", "old");
        put("d/X/TAKEN.TXT", "taken");
        // Both TAKEN files hold the same text, so what tells an untouched pair from an overwritten
        // one is that TAKEN.TXT still exists.
        put("d/X/TAKEN.BAK", "taken");
        // Gives the patterns a directory to match; the text of IN.TXT under the new path shows
        // that its content moved along.
        put("d/X/SUB/IN.TXT", "in");
        run_clean(c.call + "\r\n");
        for (const auto& [file, content] : c.after) EXPECT_EQ(get(file), content) << c.call << " " << file;
    }
    // The name is relative to the current directory when it has no drive.
    clear_d();
    put("d/X/OLD.TXT", "old");
    // The drive is changed first because \X has no drive letter and so belongs to whichever drive
    // is current.
    run_clean("@ChDrive D\r\n@ChDir \"\\\\X\"\r\n@RENAME(\"OLD.TXT\", \"NEW.TXT\")\r\n");
    EXPECT_EQ(get("d/X/NEW.TXT"), "old");

    // A drive letter in the second argument is refused even when it is the drive of the source, as
    // here with D: on both sides.
    Stop stop = run(R"(@RENAME("D:\\X\\OLD.TXT", "D:NEW.TXT"))"
                    "\r\n");
    EXPECT_EQ(stop.status, 1);
    EXPECT_EQ(stop.lines, unexpected(kFirstBodyLine, "Drive specified in second argument to @Rename()"));
}

TEST_F(FileFunctions, DeleteReportsTheLastDeletion) {
    struct Case {
        std::string pattern;
        int32_t value;
        std::vector<std::string> left;
    };
    // The value tells about the last deletion tried, not about the number of files. D:\?.TXT takes
    // A.TXT and B.TXT but not RO.TXT, whose name has two letters, so it ends with 0. Where nothing
    // matches, as with NONE.*, no deletion happens and the -1 of the preceding call is still
    // there.
    const Case cases[] = {
        {R"(D:\\A.TXT)", 0, {"d/B.TXT", "d/RO.TXT"}}, // and A.TXT is gone: see below
        {R"(D:\\?.TXT)", 0, {"d/RO.TXT"}},            // the hidden one too
        {R"(D:\\RO.TXT)", -1, {"d/RO.TXT"}},
        {R"(D:\\NONE.*)", -1, {"d/A.TXT"}}, // no deletion: the result of the one before stays
        {R"(D:\\SUB)", -1, {"d/SUB/IN.TXT"}},
        {R"(E:\\*.*)", -1, {"e/P.TXT"}},
        {R"(A:\\*.*)", -1, {}},
        {R"(D:\\..\\OUTSIDE.TXT)", -1, {}},
    };
    for (const Case& c : cases) {
        clear_d();
        put("d/A.TXT", "a");
        put("d/B.TXT", "b");
        put("d/RO.TXT", "r");
        put("d/SUB/IN.TXT", "in");
        put("e/P.TXT", "p");
        attr("D:\\B.TXT", kAttrHidden);
        attr("D:\\RO.TXT", kAttrReadOnly);
        // The read-only file cannot go: -1 before each case.
        run_clean("@NUM = @DELETE(\"D:\\\\RO.TXT\")\r\n@NUM = @DELETE(\"" + c.pattern + "\")\r\n");
        EXPECT_EQ(n(), c.value) << c.pattern;
        for (const std::string& file : c.left) EXPECT_TRUE(there(file)) << c.pattern << " " << file;
        // A.TXT matches just the two patterns that give 0, so it must be gone in those cases and
        // present in the others.
        EXPECT_EQ(there("d/A.TXT"), c.value != 0) << c.pattern;
    }
    EXPECT_EQ(get("OUTSIDE.TXT"), "outside");
}

TEST_F(FileFunctions, AttributesReadAndChanged) {
    struct Case {
        std::string call;
        int32_t value;            // the result (16, that of the call before, when unchanged)
        uint8_t a_attr, sub_attr; // D:\A.TXT and D:\SUB afterwards
    };
    // The attribute bits are read-only 0x01, hidden 0x02, system 0x04, directory 0x10 and archive
    // 0x20. A.TXT starts as 0x21: "r-A-" clears both bits and leaves 0x00, while "H+S+" adds 0x06
    // and gives 0x27. The pattern *.* with "h+" reaches the file (0x23) and the directory (0x12)
    // alike.
    const Case cases[] = {
        {R"(@FILEATTR("D:\\A.TXT"))", 0x21, 0x21, 0x10},
        {R"(@CHMOD("d:\\a.txt", ""))", 0x21, 0x21, 0x10},
        {R"(@FILEATTR("D:\\SUB"))", 0x10, 0x21, 0x10},
        {R"(@FILEATTR("D:\\NONE"))", 16, 0x21, 0x10},
        {R"(@FILEATTR("D:\\A.TXT", "r-A-"))", 16, 0x00, 0x10},
        {R"(@FILEATTR("D:\\A.TXT", "H+S+"))", 16, 0x27, 0x10},
        {R"(@CHMOD("D:\\*.*", "h+"))", 0, 0x23, 0x12},          // a record of its own, never set
        {R"(@FILEATTR("D:\\SUB\\*.*", "R+"))", 16, 0x21, 0x10}, // "." and ".." are not the directory
    };
    for (const Case& c : cases) {
        clear_d();
        put("d/A.TXT", "a");
        put("d/SUB/IN.TXT", "in");
        attr("D:\\A.TXT", kAttrReadOnly | kAttrArchive);
        attr("D:\\SUB", kAttrDirectory);
        // The first line leaves 16 as the last result, so a call that reports nothing new shows up
        // as 16 and cannot be mistaken for 0.
        run_clean("@NUM = @FILEATTR(\"D:\\\\SUB\")\r\n@NUM = " + c.call + "\r\n");
        EXPECT_EQ(n(), c.value) << c.call;
        EXPECT_EQ(attr_of("D:\\A.TXT"), c.a_attr) << c.call;
        EXPECT_EQ(attr_of("D:\\SUB"), c.sub_attr) << c.call;
    }

    // The changes are read as pairs of a letter and a sign. A space or an unknown letter fails at
    // the letter; a missing or wrong sign fails after it, and the message names the letter in
    // upper case. "S+s" has a good pair before the bad one, which shows that the whole text is
    // checked before an attribute is written.
    const std::pair<std::string, std::string> errors[] = {
        {"R+ H+", "Letter in @FileAttr() 2nd parameter"},
        {"X+", "Letter in @FileAttr() 2nd parameter"},
        {"R", "Letter in @FileAttr() after 'R' in 2nd parameter"},
        {"h*", "Letter in @FileAttr() after 'H' in 2nd parameter"},
        {"S+s", "Letter in @FileAttr() after 'S' in 2nd parameter"},
        {"a=", "Letter in @FileAttr() after 'A' in 2nd parameter"},
    };
    for (const auto& [changes, message] : errors) {
        clear_d();
        put("d/A.TXT", "a");
        // Read back instead of assumed, as put leaves the attributes of a new file to the host.
        const uint8_t before = attr_of("D:\\A.TXT");
        Stop stop = run("@NUM = @FILEATTR(\"D:\\\\A.TXT\", \"" + changes + "\")\r\n");
        EXPECT_EQ(stop.status, 1) << changes;
        EXPECT_EQ(stop.lines, unexpected(kFirstBodyLine, message)) << changes;
        EXPECT_EQ(attr_of("D:\\A.TXT"), before) << "nothing was written for " << changes;
    }
}

TEST_F(FileFunctions, MakeDirectoryStatus) {
    struct Case {
        std::string directory;
        int32_t value;
        std::string made; // host directory that exists afterwards, or ""
    };
    // 0 means the directory exists afterwards, whether made now or there before. 1 stands for an
    // empty name, 2 for a drive the machine does not have, 3 for a drive where it cannot be made
    // (E: protected, A: without a disk) and 4 for a name already taken by a file.
    const Case cases[] = {
        {R"(D:\\A\\B\\)", 0, "d/A/B"},
        {R"(d:\\a\\b)", 0, "d/A/B"},
        {R"(D:\\OLD)", 0, "d/OLD"},
        {R"(D:\\)", 0, ""},
        {"", 1, ""},
        {R"(Q:\\X)", 2, ""},
        {R"(E:\\X)", 3, ""},
        {R"(A:\\X)", 3, ""},
        {R"(D:\\FILE.TXT)", 4, ""},
        {R"(D:\\..\\..\\ESCAPE)", 0, "d/ESCAPE"},
    };
    for (const Case& c : cases) {
        clear_d();
        put("d/OLD/X", "");
        put("d/FILE.TXT", "f");
        run_clean("@NUM = @MKDIR(\"" + c.directory + "\")\r\n@TEXT = \"@GetCwd()\"\r\n");
        EXPECT_EQ(n(), c.value) << c.directory;
        if (!c.made.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(dir.sub(c.made))) << c.directory;
        }
        EXPECT_EQ(s(), "\\") << "the current directory is kept for " << c.directory;
        // Drives count from 0 for A:, so 2 is C:, where the script started; making a directory on
        // another drive must not switch to it.
        EXPECT_EQ(dos_get_drive(), 2) << c.directory;
    }
    EXPECT_FALSE(there("ESCAPE"));
    EXPECT_FALSE(there("e/X"));

    // Relative to the current directory of the drive; nothing is said while it is made.
    clear_d();
    put("d/WORK/X", "");
    // NEW\DEEP has neither drive nor leading backslash, and NEW does not exist yet, so both levels
    // have to be made below \WORK.
    run_clean("@ChDrive D\r\n@ChDir \"\\\\WORK\"\r\n@NUM = @MKDIR(\"NEW\\\\DEEP\")\r\n");
    EXPECT_EQ(n(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir.sub("d/WORK/NEW/DEEP")));
    EXPECT_FALSE(there("d/NEW"));
}

// A link inside D: that points out of it is no way out: whatever a built-in does through it, the file
// outside stays as it was.
TEST_F(FileFunctions, LinksOutOfTheDriveLeadNowhere) {
    // What each call answers is left open; the test judges it by the state of the host files
    // outside D: and by @TEXT.
    const std::string calls[] = {
        R"(@WRITE("D:\\LINK.TXT", "w", "x"))",
        R"(@WRITE("D:\\LINK.TXT", "at", "x"))",
        R"(@COPY("D:\\LINK.TXT", "D:\\GOT.TXT"))",
        R"(@COPY("D:\\A.TXT", "D:\\LINK.TXT"))",
        R"(@COPY("D:\\A.TXT", "D:\\OUT\\A.TXT"))",
        R"(@FILEATTR("D:\\LINK.TXT", "R+H+"))",
        R"(@FILEATTR("D:\\OUT", "R+H+"))",
        R"(@DELETE("D:\\OUT\\*.*"))",
        R"(@RENAME("D:\\OUT\\*.*", "*.OLD"))",
        R"(@MKDIR("D:\\OUT\\NEW"))",
        R"(@NUM = @READLN("D:\\LINK.TXT", "@@TEXT"))",
    };
    for (const std::string& call : calls) {
        clear_d();
        put("d/A.TXT", "a");
        std::filesystem::create_symlink(dir.sub("OUTSIDE.TXT"), dir.sub("d/LINK.TXT"));
        // OUT leads to the scratch directory itself, so D:\OUT\*.* would match OUTSIDE.TXT if the
        // link were followed.
        std::filesystem::create_symlink(dir.path, dir.sub("d/OUT"));
        // New built-ins for each call, so the text looked at last cannot come from an earlier one.
        fresh_builtins();
        stop_of([&] { compile_script(kPrologue + call + "\r\n"); }, retry_box);
        EXPECT_EQ(get("OUTSIDE.TXT"), "outside") << call;
        EXPECT_FALSE(there("A.OLD")) << call;
        EXPECT_FALSE(there("NEW")) << call;
        // Followed through OUT, the copy would land here as A.TXT and the new directory as NEW,
        // one level above folder d.
        EXPECT_FALSE(there("A.TXT")) << call;
        // R+ carried through the link could take the owner's write permission away on the host,
        // which comparing the content would not reveal.
        EXPECT_EQ(std::filesystem::status(dir.sub("OUTSIDE.TXT")).permissions() &
                      std::filesystem::perms::owner_write,
                  std::filesystem::perms::owner_write)
            << call;
        EXPECT_NE(s(), "outside") << call;
    }
}

} // namespace
