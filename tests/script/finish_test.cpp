/*
 * Runs the closing block of a script against a simulated screen and keyboard and checks what it
 * shows, when it waits and how it ends. Most tests go through finish(), which compiles a script
 * behind kProject, calls run_finish and gives the exit status, or -1 when the block returned.
 * Programs started by @Execute go to a replaceable function, so a start is recorded in commands()
 * and then succeeds or fails as the test wants. A further run in the same test needs next_run()
 * first, so that the waits it counts are its own.
 */
#include "compiler_support.h"

#include "platform/dos/process.h"
#include "script/finish.h"

namespace {

const char* const kProject = "@DefineProject @OutDrive = C @EndProject\r\n";

// Held outside the fixture because the exec functions are plain functions without access to it.
// The list survives from test to test, which is why SetUp empties it.
std::vector<std::string>& commands() {
    static std::vector<std::string> list;
    return list;
}
// The program "replaces" the installer and ends with status 7.
void exec_succeeds(const char* program, const char* name, const char* arguments) {
    commands().push_back(std::string(program) + "|" + name + "|" + arguments);
    // A real replacement does not come back to its caller, so this function leaves by throwing;
    // run_to_exit turns that into the status 7 the tests expect.
    throw HostExit{7};
}
// Coming back at all is the sign of failure here; the reason is left as the last DOS error, and 5
// is reported as "Access denied".
void exec_fails(const char* program, const char* name, const char* arguments) {
    commands().push_back(std::string(program) + "|" + name + "|" + arguments);
    dos_set_last_error(5);
}

bool shows(const KeyWait& wait, const std::string& text) {
    for (const std::string& row : wait.rows)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

class FinishTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        commands().clear();
        set_exec_replace(exec_succeeds);
    }
    void TearDown() override {
        // The function is set globally, so it has to be taken out again, or later tests in the
        // same program would still go through it.
        set_exec_replace(nullptr);
        CompilerTest::TearDown();
    }
    // Compiles the script and runs its closing block; the exit status, or -1 when the block returned.
    int finish(const std::string& script) {
        compile_clean(kProject + script);
        return run_to_exit([&] { run_finish(handle, project, nullptr); });
    }
};

TEST_F(FinishTest, TheBlockWritesItsTextAndPauses) {
    push_keys({'x'});
    EXPECT_EQ(finish("@Finish\r\nThanks for choosing @NAME.\r\n@Pause\r\nBye @EndFinish\r\n"), -1);
    ASSERT_EQ(key_waits().size(), 1u);
    EXPECT_TRUE(shows(key_waits()[0], "Thanks for choosing Demo."));
    EXPECT_TRUE(shows(key_waits()[0], "Press any key to continue ..."));
    EXPECT_FALSE(shows(key_waits()[0], "Bye"));
    for (int r = 0; r < 25; ++r) EXPECT_EQ(screen_row(r).find("Thanks"), std::string::npos);

    next_run();
    // Esc at the pause ends the run with status 0; the x then answers the notice.
    push_keys({kEscKey, 'x'});
    EXPECT_EQ(finish("@Finish @Pause never @EndFinish\r\n"), 0);
    EXPECT_EQ(lines_at_wait(key_waits().back(), notice_box),
              (std::vector<std::string>{"Execution terminated.",
                                        "Press any key to return to the operating system ..."}));
}

TEST_F(FinishTest, TheBlockStartsRightAfterItsKeywordWhateverTheLineEnds) {
    for (const char* end : {"\n", "\r\n", " ", "\t\n\n"}) {
        next_run();
        push_keys({'x'});
        const std::string e = end;
        EXPECT_EQ(finish("@Finish" + e + "Bye" + e + "@Pause" + e + "@EndFinish" + e), -1);
        ASSERT_EQ(key_waits().size(), 1u);
        const KeyWait& wait = key_waits()[0];
        int row = 0;
        while (row < 25 && wait.rows[row].find("Bye") == std::string::npos) ++row;
        ASSERT_LT(row, 25);
        // In the rows above, find() gives npos and substr takes the whole row; in the row of Bye
        // it takes just the part before the word. Either way the piece must be blank.
        for (int r = 0; r <= row; ++r)
            EXPECT_EQ(wait.rows[r].substr(0, wait.rows[r].find("Bye")).find_first_not_of(' '),
                      std::string::npos)
                << "nothing of the keyword before the text, row " << r << ": " << wait.rows[r];
    }
}

TEST_F(FinishTest, WithoutFinishNothingRuns) {
    // The bytes after the script are never read as a closing block.
    compile_script(std::string(kProject) + "@COUNT = 1\r\n", "RR words @Pause @EndFinish");
    EXPECT_EQ(run_to_exit([&] { run_finish(handle, project, nullptr); }), -1);
    // A @Pause executed from the trailing bytes would have left a key wait behind.
    EXPECT_TRUE(key_waits().empty());
}

TEST_F(FinishTest, ExecuteReplacesTheInstallerWithTheProgram) {
    write_file("SETUP.EXE", "");
    std::filesystem::create_directories(dir.sub("BIN"));
    write_file("BIN/TOOL.EXE", "");
    ASSERT_EQ(dos_putenv("PATH=C:\\OTHER;C:\\BIN"), 0);
    struct Case {
        // The command is what exec_succeeds records. In the first case the leading blanks are
        // dropped, the name ends at the next blank, and the double blank between the two words is
        // kept. TOOL.EXE without a directory is found through the second entry of PATH.
        std::string statement, command;
    };
    // The file found, the name as written, the argument text untouched.
    const Case cases[] = {
        {"@Execute(\"  SETUP.EXE two  words\")", "SETUP.EXE|SETUP.EXE|two  words"},
        {"@Execute(\"SETUP.EXE\")", "SETUP.EXE|SETUP.EXE|"},
        {"@Execute \"SETUP.EXE\" , \"it's; $(c)\"", "SETUP.EXE|SETUP.EXE|it's; $(c)"},
        {"@Execute(\"TOOL.EXE /q\")", "C:\\BIN\\TOOL.EXE|TOOL.EXE|/q"},
        {"@Execute(\"C:\\\\BIN\\\\TOOL.EXE\")", "C:\\BIN\\TOOL.EXE|C:\\BIN\\TOOL.EXE|"},
    };
    for (const Case& c : cases) {
        next_run();
        commands().clear();
        EXPECT_EQ(finish("@Finish before " + c.statement + " after @EndFinish\r\n"), 7) << c.statement;
        EXPECT_EQ(commands(), std::vector<std::string>{c.command}) << c.statement;
    }
}

TEST_F(FinishTest, AProgramThatCannotStartIsReportedAndTheBlockGoesOn) {
    write_file("SETUP.EXE", "");
    struct Case {
        std::string program;
        // The first three cases use the function that would end the run with 7, so a result of -1
        // proves that the lookup failed and nothing was started.
        ExecReplace exec;
        const char* reason;
    };
    // A directory on PATH and a name with a directory are looked up once, as given.
    std::filesystem::create_directories(dir.sub("BIN/TOOL.EXE"));
    write_file("BIN/HIDDEN.EXE", "");
    ASSERT_EQ(dos_putenv("PATH=C:\\BIN"), 0);
    const Case cases[] = {{"NOPE.EXE", exec_succeeds, "No such file or directory"},
                          {"TOOL.EXE", exec_succeeds, "No such file or directory"},
                          {"\\\\HIDDEN.EXE", exec_succeeds, "No such file or directory"},
                          {"SETUP.EXE", exec_fails, "Access denied"}};
    for (const Case& c : cases) {
        next_run();
        set_exec_replace(c.exec);
        // One key answers the error report, the other the @Pause that follows it.
        push_keys({'a', 'b'});
        EXPECT_EQ(finish("@Finish @Execute(\"" + c.program + "\") after@Pause @EndFinish\r\n"), -1);
        ASSERT_EQ(key_waits().size(), 2u);
        EXPECT_TRUE(shows(key_waits()[0], c.reason)) << c.program;
        EXPECT_TRUE(shows(key_waits()[0], "Unable to execute @Execute command"));
        EXPECT_TRUE(shows(key_waits()[1], "after"));
    }
}

TEST_F(FinishTest, ExecuteArgumentsThatAreMissing) {
    struct Case {
        std::string statement;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"@Execute 7", expected(3, "an operating system command string")},
        {"@Execute \"A.EXE\" \"x\"", expected(3, ",")},
        {"@Execute \"A.EXE\", x", expected(3, "an operating system command string")},
    };
    for (const Case& c : cases) {
        next_run();
        // finish() already turns the exit into a return value, so the status is checked inside the
        // lambda and only the report is taken from s.
        Stop s = stop_of([&] { EXPECT_EQ(finish("@Finish " + c.statement + " @EndFinish\r\n"), 1); });
        EXPECT_EQ(s.lines, c.lines) << c.statement;
    }
}

TEST_F(FinishTest, GotoStaysInsideTheBlock) {
    push_keys({'x'});
    EXPECT_EQ(finish("@Finish @Goto later skipped text\r\nlater:\r\nshown@Pause @EndFinish\r\n"), -1);
    ASSERT_EQ(key_waits().size(), 1u);
    EXPECT_TRUE(shows(key_waits()[0], "shown"));
    EXPECT_FALSE(shows(key_waits()[0], "skipped"));

    struct Case {
        std::string script;
        std::vector<std::string> lines;
    };
    // A missing label is reported in two ways: with @EndFinish present the block's end limits the
    // search, and without it the label is simply not found. A label that exists before the block
    // gets a message of its own.
    const Case cases[] = {
        {"before:\r\n@Finish @Goto before @EndFinish\r\n",
         error_lines("Cannot use @Goto to exit the @Finish block")},
        {"@Finish @Goto nowhere text @EndFinish\r\n",
         error_lines("No destination for local @Goto inside @Finish block")},
        {"@Finish @Goto nowhere text\r\n", error_lines("@Goto() label \"nowhere\" not found")},
        {"@Finish text\r\n", unexpected(4, "end of file")},
        {"@Finish @Bogus @EndFinish\r\n", unexpected(3, "@BOGUS")},
    };
    for (const Case& c : cases) {
        next_run();
        int status = 0;
        Stop s = stop_of([&] { status = finish(c.script); });
        EXPECT_EQ(s.lines, c.lines) << c.script;
    }
}

} // namespace
