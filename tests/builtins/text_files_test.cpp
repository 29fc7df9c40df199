#include "file_script.h"
#include "files/file_ops.h"

namespace {

using TextFiles = FileScript;

TEST_F(TextFiles, WriteModes) {
    struct Case {
        std::string before; // "<none>" for no file
        std::string calls;
        std::string after;
    };
    // With "t" a \n is written as \r\n and the text starts at the first end mark (0x1A), or at the
    // end if there is none; without it the bytes go out as they are. In the "r+t" case the X
    // replaces the mark at offset 1, and the rest of the file, b and its own mark, stays.
    const Case cases[] = {
        {"<none>", R"(@WRITE("D:\\LOG.TXT", "at", "one\n") @WRITE(,,, "two\n"))",
         "one\r\ntwo\r\n"},                                                   // two left out
        {"old\x1A", R"(@WRITE("D:\\LOG.TXT", "AT", "new\n"))", "oldnew\r\n"}, // the end mark is replaced
        {"a\x1A"
         "b\x1A",
         R"(@WRITE("D:\\LOG.TXT", "r+t", "X"))", "aXb\x1A"},
        {"old", R"(@WRITE("D:\\LOG.TXT", "rt+", "+"))", "old+"},
        {"old\x1A", R"(@WRITE("D:\\LOG.TXT", "a", "new\n"))", "old\x1Anew\n"}, // binary append: no search
        {"old", R"(@WRITE("D:\\LOG.TXT", "w", "new\n"))", "new\n"},
        {"old", R"(@WRITE("D:\\LOG.TXT", "wt", "a\nb"))", "a\r\nb"},
        {"old", R"(@WRITE("D:\\LOG.TXT", "w", ""))", ""},
        {"<none>", R"(@WRITE("D:\\LOG.TXT", "at", "one") @WRITE(, "w", "two"))", "two"},
        {"<none>", R"(@WRITE("d:\\log.txt", "a", "made"))", "made"},
        {"<none>", R"(@WRITE("D:\\LOG.TXT", , "x"))", "x"},       // the mode defaults to "at"
        {"", R"(@WRITE("D:\\LOG.TXT", "at", "first"))", "first"}, // an empty file is appended to
    };
    for (const Case& c : cases) {
        clear_d();
        if (c.before != "<none>") put("d/LOG.TXT", c.before);
        run_clean(c.calls + "\r\n");
        EXPECT_EQ(get("d/LOG.TXT"), c.after) << c.calls;
    }
}

TEST_F(TextFiles, WriteRemembersItsFileAndReportsErrors) {
    // A file named once is used by the calls that name none, in later scripts of the same run too.
    run_clean(R"(@WRITE("D:\\A.TXT", "w", "a") @WRITE(, "a", "b") @WRITE("D:\\B.TXT", "w", "c"))"
              R"( @WRITE(, "a", "d"))"
              "\r\n");
    // The call without a name after A.TXT adds b there; once B.TXT is named, the next such call
    // adds d to that file instead.
    EXPECT_EQ(get("d/A.TXT"), "ab");
    EXPECT_EQ(get("d/B.TXT"), "cd");

    // The text is checked before the name: @WRITE() lacks both and reports the 3rd parameter. An
    // empty name counts as none, and the name remembered by the script above is not expected to
    // reach these runs.
    const std::pair<std::string, std::string> errors[] = {
        {R"(@WRITE("D:\\A.TXT", "w"))", "Did not specify 3rd parameter to @Write()"},
        {R"(@WRITE())", "Did not specify 3rd parameter to @Write()"},
        {R"(@WRITE(, "w", "x"))", "No filename specified for @Write() command"},
        {R"(@WRITE("", "w", "x"))", "No filename specified for @Write() command"},
    };
    for (const auto& [call, message] : errors) {
        Stop stop = run(call + "\r\n");
        EXPECT_EQ(stop.status, 1) << call;
        EXPECT_EQ(stop.lines, error_lines(message)) << call;
    }
}

TEST_F(TextFiles, WriteToAFileThatCannotBeWritten) {
    struct Case {
        std::string call;
        std::string sentence; // the DOS error's sentence in the box
    };
    const Case cases[] = {
        {R"(@WRITE("D:\\RO.TXT", "w", "x"))", "Access denied"},
        {R"(@WRITE("D:\\RO.TXT", "at", "x"))", "Access denied"},
        {R"(@WRITE("E:\\NEW.TXT", "w", "x"))", "write on protected diskette"},
        {R"(@WRITE("A:\\NEW.TXT", "a", "x"))", "Drive not ready"},
        {R"(@WRITE("D:\\NO\\DIR\\X.TXT", "w", "x"))", "Path not found"},
    };
    for (const Case& c : cases) {
        clear_d();
        put("d/RO.TXT", "keep");
        attr("D:\\RO.TXT", kAttrReadOnly);
        Stop stop = run(c.call + "\r\n", retry_box);
        EXPECT_EQ(stop.status, 1) << c.call; // Esc at the question: "Execution terminated.", a failure
        ASSERT_GE(stop.lines.size(), 3u) << c.call << ::testing::PrintToString(stop.lines);
        EXPECT_NE(stop.lines[0].find(c.sentence), std::string::npos) << c.call << " " << stop.lines[0];
        EXPECT_EQ(stop.lines[2], "@Write()") << c.call;
        EXPECT_EQ(get("d/RO.TXT"), "keep") << c.call;
    }
    EXPECT_FALSE(there("e/NEW.TXT"));
}

TEST_F(TextFiles, WriteOnAFullDiskNamesTheFilesDrive) {
    // Boots again with D: limited to 512 free bytes, fewer than the 1000 written below.
    boot("[dos]\nstart = \"C:\\\\\"\n[drives.C]\npath = \"@\"\n[drives.D]\npath = \"@/d\"\nfree = 512\n");
    Stop stop = run(R"(@WRITE("D:\\FULL.TXT", "w", ")" + std::string(1000, 'x') + "\")\r\n");
    EXPECT_EQ(stop.status, 1);
    std::string all;
    // Joins the lines with "|" so that one search covers a message spread over three of them,
    // including where it breaks.
    for (const std::string& line : stop.lines) all += line + "|";
    EXPECT_NE(all.find("Unable to write file|Drive D: only has 0 bytes free, and this|"
                       "installation program must write 1000 bytes to continue.|"),
              std::string::npos)
        << all;
}

TEST_F(TextFiles, ReadLinesOneAtATime) {
    put("d/AB.TXT", "A\r\nB");
    // Each line is one character and two end bytes, in the orders LF CR, CR CR, LF LF and CR LF.
    // Whichever pair it is, it counts as one line end, so the positions run 3, 6, 9, 12.
    put("d/ENDS.TXT", "1\n\r2\r\r3\n\n4\r\n");
    put("d/LONG.TXT", "ABCDE\r\nF");
    put("d/BIG.TXT", std::string(40000, 'x'));
    put("d/EDGE.TXT", std::string(32766, 'y'));
    struct Case {
        std::string calls; // each assigns @NUM; @TEXT takes the line
        std::vector<std::pair<int32_t, std::string>> results;
    };
    // The result is the position where the next line starts, or -1 when the file ended before a
    // line end: B in AB.TXT is delivered together with -1. A length limit splits a line, and the
    // next call goes on inside it: ABC with 3, then DE with 7, since the five letters and CR LF
    // fill offsets 0 to 6.
    const Case cases[] = {
        {R"(@NUM = @READLN("D:\\AB.TXT", "@@TEXT"))"
         "\r\n@NUM = @READLN()\r\n@NUM = @READLN()",
         {{3, "A"}, {-1, "B"}, {-1, ""}}},
        {R"(@NUM = @READLN("D:\\ENDS.TXT", "@@TEXT"))"
         "\r\n@NUM = @READLN()\r\n@NUM = @READLN()\r\n@NUM = @READLN()\r\n@NUM = @READLN()",
         {{3, "1"}, {6, "2"}, {9, "3"}, {12, "4"}, {-1, ""}}},
        {R"(@NUM = @READLN("D:\\LONG.TXT", "@@TEXT", 3))"
         "\r\n@NUM = @READLN(, \"\", 3)\r\n@NUM = @READLN()",
         {{3, "ABC"}, {7, "DE"}, {-1, "F"}}},
        // An offset counts only in a call that names no file.
        {R"(@NUM = @READLN("D:\\LONG.TXT", "@@TEXT", 255, 4))"
         "\r\n@NUM = @READLN(, \"\", 255, 4)",
         {{7, "ABCDE"}, {7, "E"}}},
        {R"(@NUM = @READLN("D:\\LONG.TXT", "@@TEXT", 0))", {{0, ""}}},
        {R"(@NUM = @READLN("D:\\LONG.TXT", "@@TEXT", , 100))", {{7, "ABCDE"}}},
        {R"(@NUM = @READLN("D:\\LONG.TXT", "@@TEXT"))"
         "\r\n@NUM = @READLN(, \"\", 255, 100)",
         {{7, "ABCDE"}, {-1, ""}}},
        {R"(@NUM = @READLN("D:\\BIG.TXT", "@@TEXT"))", {{-1, ""}}},
        {R"(@NUM = @READLN("D:\\EDGE.TXT", "@@TEXT", 2))", {{2, "yy"}}},
        {R"(@NUM = @READLN("D:\\NONE.TXT", "@@TEXT"))", {{-1, ""}}},
        {R"(@NUM = @READLN("A:\\X.TXT", "@@TEXT"))", {{-1, ""}}},
        {R"(@NUM = @READLN("D:\\..\\OUTSIDE.TXT", "@@TEXT"))", {{-1, ""}}},
    };
    for (const Case& c : cases) {
        std::string body;
        size_t start = 0;
        std::vector<std::pair<int32_t, std::string>> got;
        // One line at a time, each followed by a look at what it left.
        std::vector<std::string> lines;
        for (size_t nl; (nl = c.calls.find("\r\n", start)) != std::string::npos; start = nl + 2)
            lines.push_back(c.calls.substr(start, nl - start));
        // The last call has no line end after it, so the loop does not pick it up.
        lines.push_back(c.calls.substr(start));
        for (size_t i = 0; i < lines.size(); ++i) {
            // Each @READLN overwrites @NUM and @TEXT, so both are logged before the next one runs.
            // The @WRITE names a file of its own, which must not disturb the file and position
            // that @READLN remembers.
            body += lines[i] + "\r\n@WRITE(\"C:\\\\OUT.TXT\", \"a\", \"@NUM|@TEXT;\")\r\n";
        }
        // The log is opened for appending, so one left by the previous case would be counted in.
        std::remove(dir.sub("OUT.TXT").c_str());
        run_clean(body);
        std::string expected;
        // For AB.TXT this builds "3|A;-1|B;-1|;".
        for (const auto& [value, text] : c.results) expected += std::to_string(value) + "|" + text + ";";
        EXPECT_EQ(get("OUT.TXT"), expected) << c.calls;
    }
}

TEST_F(TextFiles, ReadLineErrors) {
    put("d/A.TXT", "a\r\n");
    // Two parts of 130 characters make a path of 264, and no such file exists. The dotted name
    // below comes to 268 (3 + 130 times 2 + 5) but leads to a file that does.
    const std::string long_name = "D:\\\\" + std::string(130, 'X') + "\\\\" + std::string(130, 'Y');
    // Found under its full name, D:\A.TXT, though the name as written is too long for the line buffer.
    std::string dotted_name = "D:\\\\";
    for (int i = 0; i < 130; ++i) dotted_name += ".\\\\";
    dotted_name += "A.TXT";

    struct Case {
        std::string call;
        std::vector<std::string> lines;
    };
    // The second argument must name a string variable; a missing one, a number, a function and an
    // unknown name all give the same message.
    const Case cases[] = {
        {"@READLN()", error_lines("No filename specified for @ReadLn() command")},
        {R"(@READLN("D:\\A.TXT"))", expected(kFirstBodyLine, "A @QString variable")},
        {R"(@READLN("D:\\A.TXT", "@@NUM"))", expected(kFirstBodyLine, "A @QString variable")},
        {R"(@READLN("D:\\A.TXT", "@@GETENV"))", expected(kFirstBodyLine, "A @QString variable")},
        {R"(@READLN("D:\\A.TXT", "@@NOSUCH"))", expected(kFirstBodyLine, "A @QString variable")},
        {"@READLN(\"" + long_name + "\", \"@@TEXT\")", {}}, // missing: -1 before the name is looked at
        {"@READLN(\"" + dotted_name + "\", \"@@TEXT\")",
         error_lines("Internal error in @ReadLn() filename too long")},
        {R"(@READLN("D:\\A.TXT", "@@TEXT") @NUM = @READLN(, "", 255, -5))",
         {"Error in fseek() on file D:\\A.TXT ", " @READLN", "Press the [Esc] key..."}},
    };
    for (const Case& c : cases) {
        Stop stop = run("@NUM = " + c.call + "\r\n");
        // An empty list marks the case that is no error: the script runs through and @NUM holds
        // -1.
        if (c.lines.empty()) {
            EXPECT_EQ(stop.status, -1) << c.call;
            EXPECT_EQ(n(), -1) << c.call;
            continue;
        }
        EXPECT_EQ(stop.status, 1) << c.call;
        EXPECT_EQ(stop.lines, c.lines) << c.call;
    }
}

TEST_F(TextFiles, ReadLineOfAFileThatWillNotOpen) {
    put("d/A.TXT", "a\r\n");
    run_clean("@NUM = 1\r\n"); // the script's handle is open from here on
    // Every other handle taken: the file is found, but DOS has no handle left to open it with.
    std::vector<DosHandle> taken;
    // The open that fails ends the loop, so taken holds just the handles that were really given
    // out.
    for (DosHandle h = kNoHandle; dos_open("D:\\A.TXT", kOpenRead, h) == DosError::None;) taken.push_back(h);
    Stop stop = run(R"(@NUM = @READLN("D:\\A.TXT", "@@TEXT"))"
                    "\r\n");
    // Handed back before the checks, so that later DOS work finds free handles again.
    for (DosHandle h : taken) dos_close(h);
    EXPECT_EQ(stop.status, 1);
    EXPECT_EQ(stop.lines, error_lines("@READLN Could open file D:\\A.TXT "));
}

TEST_F(TextFiles, EnvironmentSetAndRead) {
    struct Case {
        std::string body;
        std::string text;
    };
    const Case cases[] = {
        {R"(@SETENV("pathx", "C:\\BIN") @TEXT = @GETENV("PATHX"))", "C:\\BIN"},
        {R"(@SETENV("PATHX", "C:\\BIN") @TEXT = @GETENV "pathx")", "C:\\BIN"},
        {R"(@SETENV("EMPTY") @TEXT = @GETENV("EMPTY"))", ""},
        {R"(@TEXT = @GETENV("COMSPEC"))", "Z:\\COMMAND.COM"},
        {R"(@TEXT = @GETENV("NOT_SET"))", ""},
        {R"(@TEXT = @GETENV(""))", ""},
    };
    for (const Case& c : cases) {
        run_clean(c.body + "\r\n");
        EXPECT_EQ(s(), c.text) << c.body;
    }
    // What the script set is in the environment that programs started later receive.
    EXPECT_STREQ(env_lookup("PATHX"), "C:\\BIN");
}

} // namespace
