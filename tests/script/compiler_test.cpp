/*
 * Runs small scripts through the compiler and checks what is left behind: @COUNT, other variables,
 * the screen, the current drive, or the message of a run that stopped. stop_of catches a run that
 * ends early and gives its status and lines, with status -1 for a compile that returned. The state
 * sits in globals such as project and compiler_state, so a test with several scripts calls
 * next_run() between them and sets up its own variables after that call, before compiling.
 */
#include "compiler_support.h"

#include "script/finish.h"

namespace {

const char* const kProject = "@DefineProject @OutDrive = C @EndProject\r\n";

TEST_F(CompilerTest, ScriptsThatStopTheRun) {
    struct Case {
        std::string script;
        std::vector<std::string> lines;
    };
    const std::string p = kProject; // line 2; the header line is line 1
    const Case cases[] = {
        {"@DefineDisk @EndDisk\r\n", expected(2, "@DEFINEPROJECT")},
        {"@DefineProject @EndProject\r\n", error_lines("The output drive letter was not specified")},
        {"@DefineProject @EndProject\r\n@DefineDisk @EndDisk\r\n",
         error_lines("The output drive letter was not specified")},
        {p + "@Chain\r\n", unexpected(3, "Use of @Chain in a combined script")},
        {p + "@Set\r\n", unexpected(3, "@SET")},
        {p + "@EndDisplay\r\n", unexpected(3, "@ENDDISPLAY")},
        {p + "@Execute\r\n", unexpected(3, "@EXECUTE")},
        {p + "@TitlePause\r\n", unexpected(3, "@TITLEPAUSE")},
        {p + "stray words\r\n", unexpected(3, "stray")},
        {p + "@DefineProject @EndProject\r\n@DefineProject\r\n@Goto x\r\n@EndDisk\r\nx:\r\n",
         unexpected(6, "@ENDDISK")},
        {p + "@Goto nowhere\r\n@Display text @EndDisplay\r\n",
         error_lines("@Goto() label \"nowhere\" not found")},
        {p + "@Display\r\nunfinished", unexpected(4, "end of file")},
        {p + "@Simulate\r\n", unexpected(4, "End of file")},
    };
    for (const Case& c : cases) {
        next_run();
        Stop s = stop_of([&] { compile_script(c.script); });
        EXPECT_EQ(s.status, 1) << c.script;
        EXPECT_EQ(s.lines, c.lines) << c.script;
    }
}

TEST_F(CompilerTest, GotoJumpsForwardBackAndOutOfBlocks) {
    struct Case {
        std::string body;
        int32_t count;
    };
    // Counts start from 0. The back: case goes 1, 11, 21, 31 and stops there because 31 < 30
    // fails. The twice: case jumps once, at 1, and ends with 2; a jump to the second label would
    // have left 1. In the disk block the assignment of 9 is passed over, so the result is 2 + 1 =
    // 3.
    const Case cases[] = {
        // Backwards, until the condition fails.
        {"again:\r\n@COUNT = (@COUNT + 1)\r\n@If (@COUNT < 3) @Goto again @EndIf\r\n", 3},
        {"again:\n@COUNT = (@COUNT + 1)\n@If (@COUNT < 3) @Goto again @EndIf\n", 3}, // line feeds only
        // Forwards over a whole block that is never run: no question is asked, no key read.
        {"@Goto skip\r\n@GetGroups never shown @EndGroups\r\nskip:\r\n@COUNT = 5\r\n", 5},
        // Out of a block to a label after its closing keyword.
        {"@Display text @Goto out more text @EndDisplay\r\n@COUNT = 1\r\nout:\r\n@COUNT = (@COUNT + 7)\r\n",
         7},
        {"@DefineDisk @COUNT = 2 @Goto out @COUNT = 9 @EndDisk\r\nout:\r\n@COUNT = (@COUNT + 1)\r\n", 3},
        {"@Simulate @Goto out @EndSimulate\r\nout:\r\n@COUNT = 4\r\n", 4},
        // Out of a block to a label before it.
        {"@COUNT = (@COUNT + 1)\r\nback:\r\n@COUNT = (@COUNT + 10)\r\n"
         "@Display @If (@COUNT < 30) @Goto back @EndIf @EndDisplay\r\n",
         31},
        // The first definition of a label wins.
        {"twice:\r\n@COUNT = (@COUNT + 1)\r\n@If (@COUNT < 2) @Goto twice @EndIf\r\ntwice:\r\n", 2},
    };
    for (const Case& c : cases) {
        next_run();
        Stop st = stop_of([&] { compile_script(kProject + c.body); });
        EXPECT_EQ(st.status, -1) << c.body << ::testing::PrintToString(st.lines);
        EXPECT_EQ(count(), c.count) << c.body;
        EXPECT_EQ(compiler_state.finish_pending, 0u);
    }
}

TEST_F(CompilerTest, JumpBackIntoADisplayShowsTheTextAfterTheLabel) {
    push_keys({'x', 'x'});
    compile_clean(
        std::string(kProject) +
        "@Display\r\nfirst line\r\ninside:\r\nsecond line\r\n\r\n\r\n\r\n\r\n\r\n@Pause @EndDisplay\r\n"
        "@COUNT = (@COUNT + 1)\r\n@If (@COUNT < 2) @Goto inside @EndIf\r\n");
    ASSERT_EQ(key_waits().size(), 2u);
    auto shows = [](const KeyWait& w, const std::string& text) {
        for (const std::string& row : w.rows)
            if (row.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(shows(key_waits()[0], "first line"));
    EXPECT_TRUE(shows(key_waits()[0], "second line"));
    // Entered at the label, the block starts with a window that no longer holds the text of the
    // first pass.
    EXPECT_FALSE(shows(key_waits()[1], "first line"));
    EXPECT_TRUE(shows(key_waits()[1], "second line"));
    EXPECT_EQ(count(), 2);
}

// The expected row gives the output rules. @! prints nothing and ends the variable name, so
// @NAME@!s becomes Demos. @@ and a lone @ before a blank each print one @. A directory loses its
// closing backslash, except for the root, which is nothing but that backslash.
TEST_F(CompilerTest, DisplayWritesTextAndValues) {
    insert_var(project, "@TARGET", kVarDir, 0);
    set_var_text(*find_var("@TARGET"), "\\GAMES\\");
    insert_var(project, "@ROOT", kVarDir, 0);
    set_var_text(*find_var("@ROOT"), "\\");
    push_keys({'x'});
    compile_clean(std::string(kProject) + "@COUNT = 42\r\n"
                                          "@Welcome To @NAME@!s: @COUNT @OUTDRIVE: @TARGET @ROOT @@ @ end\r\n"
                                          "@Pause @EndDisplay\r\n");
    ASSERT_EQ(key_waits().size(), 1u);
    std::string shown;
    for (const std::string& row : key_waits()[0].rows)
        if (row.find("To Demos") != std::string::npos) shown = row.substr(row.find("To Demos"));
    // Cuts the blanks that pad the row. If no row matched, npos + 1 wraps to 0 and the comparison
    // fails on an empty string instead of throwing.
    EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), "To Demos: 42 C: \\GAMES \\ @ @ end");
}

TEST_F(CompilerTest, WelcomeIsDisplayAndTheWindowIsClearedAfterwards) {
    const char* const bodies[] = {"@Display one @EndDisplay", "@Welcome one @EndWelcome",
                                  "@Welcome one @EndDisplay"};
    for (const char* body : bodies) {
        next_run();
        compile_clean(std::string(kProject) + body + "\r\n");
        EXPECT_EQ(screen_row(1).find("one"), std::string::npos) << body;
    }
}

TEST_F(CompilerTest, SimulateLetsTheScriptSetSimulationVariables) {
    // The two variables differ in kVarSimSettable alone. Read-only gives way just when that flag
    // is set and the assignment stands inside @Simulate.
    insert_var(project, "@CPU", kVarInteger, kVarReadOnly | kVarSimSettable);
    insert_var(project, "@DOS", kVarInteger, kVarReadOnly);
    compile_clean(std::string(kProject) +
                  "@Simulate @CPU = 5 @If (@CPU == 5) @COUNT = 1 @EndIf @EndSimulate\r\n");
    EXPECT_EQ(find_var("@CPU")->int_value, 5);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(find_var("SIMULATE")->int_value, 0);

    const char* const refused[] = {"@CPU = 6\r\n", "@Simulate @DOS = 6 @EndSimulate\r\n",
                                   "@Simulate @Display x @EndDisplay @EndSimulate\r\n"};
    for (const char* body : refused) {
        next_run();
        insert_var(project, "@CPU", kVarInteger, kVarReadOnly | kVarSimSettable);
        insert_var(project, "@DOS", kVarInteger, kVarReadOnly);
        EXPECT_EQ(stop_of([&] { compile_script(kProject + std::string(body)); }).status, 1) << body;
    }
}

// The bare project block is used because the @OutDrive = C in kProject would replace the F set
// here. With C and D present, F is brought down to D, the last of them.
TEST_F(CompilerTest, OutputDriveSettlesOnAPresentDrive) {
    start_machine("CD");
    project.outdrive_var->char_value = 'F'; // beyond the last drive
    compile_script("@DefineProject @EndProject\r\n");
    EXPECT_EQ(project.outdrive_var->char_value, 'D');
}

TEST_F(CompilerTest, CompilationEndsAtFinishOrTheEndWithTheHandleAtTheLibrary) {
    // @Bogus would stop the run if it were compiled, so the second script ends cleanly because the
    // @Finish block is left unread.
    const std::string scripts[] = {
        std::string(kProject) + "@COUNT = 1\r\n",
        std::string(kProject) + "@COUNT = 1\r\n@Finish not run @Bogus @EndFinish\r\n",
    };
    for (const std::string& script : scripts) {
        next_run();
        compile_script(script, "RR\x01");
        uint32_t at = 0;
        dos_seek(handle, 0, kSeekCur, at);
        // The header line before the script takes 19 bytes. The first script has 42 + 12 = 54, so
        // the handle must stand at 73, on the first R of the library. With @Finish it must get
        // there past the unread block.
        EXPECT_EQ(at, 19 + script.size());
        EXPECT_EQ(count(), 1);
        bool finish = script.find("@Finish") != std::string::npos;
        EXPECT_EQ(compiler_state.finish_pending, finish ? 1u : 0u);
        EXPECT_EQ(compiler_state.save_screen_on_launch, !finish);
    }
}

TEST_F(CompilerTest, TopLevelStatements) {
    std::filesystem::create_directories(dir.sub("OLD"));
    std::filesystem::create_directories(dir.sub("WORK"));
    start_machine("CD");
    // @ChDir comes before @ChDrive, so it changes the directory of the starting drive and not that
    // of D.
    compile_clean(std::string(kProject) +
                  "@RmDir(\"\\\\OLD\\\\\")\r\n@ChDir \"\\\\work\\\\\"\r\n@ChDrive D\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.sub("OLD")));
    // This call counts drives from 0, so 3 is D. dos_getcwd below counts from 1, as the DOS call
    // does, so the same 3 means C.
    EXPECT_EQ(dos_get_drive(), 3);
    char cwd[64] = {};
    dos_getcwd(3, cwd);
    EXPECT_STREQ(cwd, "WORK");

    next_run();
    Stop s = stop_of([&] { compile_script(std::string(kProject) + "@ChDrive 7\r\n"); });
    EXPECT_EQ(s.lines, expected(3, "a drive letter"));
    next_run();
    s = stop_of([&] { compile_script(std::string(kProject) + "@ChDir 7\r\n"); });
    EXPECT_EQ(s.lines, expected(3, "a directory"));
    next_run();
    s = stop_of([&] { compile_script(std::string(kProject) + "@Abort\r\n"); });
    EXPECT_EQ(s.lines, (std::vector<std::string>{"Execution terminated.",
                                                 "Press any key to return to the operating system ..."}));
}

TEST_F(CompilerTest, ChDriveTakesEveryFormOfADriveLetter) {
    // A number counts as a drive letter when it is the character code of one: 68 is D, and @N + 64
    // gives 4 + 64 = 68.
    const char* const forms[] = {"D", "d", "(D)", "('d')", "(68)", "( 'D' )", "(@DRV)", "@DRV", "(@N + 64)"};
    for (const char* form : forms) {
        next_run();
        // Set up again for each form, since the form before made D current and the check could
        // then pass without any change of drive.
        start_machine("CD");
        insert_var(project, "@DRV", kVarDrive, 0)->char_value = 'D';
        insert_var(project, "@N", kVarInteger, 0)->int_value = 4;
        compile_clean(std::string(kProject) + "@ChDrive " + form + "\r\n");
        EXPECT_EQ(dos_get_drive(), 3) << form;
    }
    for (const char* form : {"(7)", "(300)", "('1')"}) {
        next_run();
        Stop s = stop_of([&] { compile_script(std::string(kProject) + "@ChDrive " + form + "\r\n"); });
        EXPECT_EQ(s.lines, expected(3, "a drive letter")) << form;
    }
}

TEST_F(CompilerTest, ImmediateInstallShowsTheNoticeAtTheFirstDisk) {
    find_var("@IMMEDIATE")->int_value = 1;
    compile_clean(std::string(kProject) + "@DefineDisk @EndDisk\r\n@DefineDisk @EndDisk\r\n");
    EXPECT_TRUE(compiler_state.install_notice_shown);
    int notices = 0;
    for (int r = 0; r < 25; ++r)
        notices += screen_row(r).find("Installing Demo - Please Wait . . .") != std::string::npos;
    EXPECT_EQ(notices, 1);

    next_run();
    find_var("@IMMEDIATE")->int_value = 1;
    // A terse project gets a fixed text in place of its name. The flag is set by hand before
    // compiling and outlasts the @DefineProject block, which has no @Terse of its own.
    project.flags = kProjectTerse;
    compile_clean(std::string(kProject) + "@DefineDisk @EndDisk\r\n");
    EXPECT_EQ(screen_row(10).substr(17, 34), "Installing Files - Please Wait ...");
    EXPECT_TRUE(screen_attr(10, 17) & 0x80);
}

} // namespace

namespace {

// A jump restores the reader's byte allowance: after jumping back, the script still ends where the
// library begins, even when the library's bytes read like script.
TEST_F(CompilerTest, AJumpBackStillStopsAtTheLibrary) {
    // The library here is a valid assignment, so reading past the end of the script would leave
    // 99. The loop jumps back once, at 1, and falls through at 2.
    compile_script(std::string(kProject) +
                       "again:\r\n@COUNT = (@COUNT + 1)\r\n@If (@COUNT < 2) @Goto again @EndIf\r\n",
                   "@COUNT = 99\r\n");
    EXPECT_EQ(count(), 2);
}

} // namespace
