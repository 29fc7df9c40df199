// The virtual PC's command interpreter through the real joined installer: internal commands on real
// directories, batch files, redirection and pipes, host programs' arguments, the break key, the
// critical-error question, and typed text that must never reach a host shell.
#include "e2e/run_support.h"
#include "tools/tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

using e2e::slurp;
namespace fs = std::filesystem;

// A text as a script's quoted string: backslashes, quotes and @ escaped.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"' || c == '@') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// DOS text: each line ends in CR LF.
std::string dos_text(const std::string& lines) {
    std::string out;
    for (char c : lines) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

class ShellRun : public ::testing::Test {
  protected:
    tooltest::Scratch s;
    std::string profile = "[dos]\nstart = \"C:\\\\\"\n[drives.C]\npath = \"c\"\n";
    std::string settings; // further variables for the run

    void SetUp() override { fs::create_directories(s.path("c")); }
    void file(const std::string& name, const std::string& text) {
        tooltest::write_text(s.path("c/" + name), text);
    }
    // A host program on C: (a script) with the given body.
    void program(const std::string& name, const std::string& body) {
        file(name, "#!/bin/sh\n" + body + "\n");
    }
    // Runs INSTALL.EXE: the statements, then a page that shows @RA and @RB. The exit status.
    int run(const std::string& statements, const std::string& keys = "x\n", const std::string& extra = "") {
        std::string script = e2e::results_script(
            "@Integer @RA = 99\r\n@Integer @RB = 99\r\n@QString @Serial\r\n", statements, "@RA @RB");
        tooltest::Result joined = e2e::join_script(s, script, "INSTALL.EXE");
        EXPECT_EQ(joined.status, 0) << joined.output;
        tooltest::write_text(s.path("pc.toml"), profile + extra);
        return e2e::run_joined(s, "INSTALL.EXE", keys, settings);
    }
    std::string screens() { return slurp(s.path("screen.log")); }
    bool shown(const std::string& text) { return screens().find(text) != std::string::npos; }
    std::string on_c(const std::string& name) { return slurp(s.path("c/" + name)); }
};

// Each internal command on a real drive, with DOS's messages for the common mistakes. Each case is a
// batch file run by a second interpreter whose output goes to a file.
TEST_F(ShellRun, InternalCommands) {
    struct Case {
        const char* name;
        std::string lines;
        std::string output;
    };
    file("A.TXT", "alpha\r\n");
    fs::create_directories(s.path("c/DATA"));
    file("DATA/README.TXT", "hello");
    const Case cases[] = {
        {"DIRS",
         "MD C:\\NEW\nCD C:\\NEW\nCD\nMD SUB\nRD SUB\nCD \\\nRD NEW\nRD NOPE\nMD\nCD C:\\NOPE\nCD Q:\n",
         "C:\\NEW\nInvalid path, not directory,\nor directory not empty\nRequired parameter missing\n"
         "Invalid directory\nInvalid drive specification\n"},
        {"FILES",
         "COPY A.TXT B.TXT\nTYPE B.TXT\nCOPY A.TXT+B.TXT C.TXT /B\nTYPE C.TXT\nREN C.TXT D.TXT\nDEL B.TXT\n"
         "DEL NONE.TXT\nTYPE NONE.TXT\nCOPY NONE.TXT X.TXT\nREN\nCOPY A.TXT A.TXT\nCOPY A.TXT CON\n",
         "        1 file(s) copied\nalpha\nA.TXT\nB.TXT\n        1 file(s) copied\nalpha\nalpha\n"
         "File not found\nFile not found - NONE.TXT\nFile not found - NONE.TXT\n        0 file(s) copied\n"
         "Required parameter missing\nFile cannot be copied onto itself\n        0 file(s) copied\n"
         "        1 file(s) copied\n"},
        {"SESSION",
         "ECHO hello  world\nECHO.\nECHO\nSET GREETING=hi there\nECHO %GREETING%!\nSET GREETING=\n"
         "ECHO [%GREETING%]\nPATH C:\\bin;C:\\DOS\nPATH\nREM nothing\nVOL\nNOSUCH\nC:\\NOPE\\X.EXE\nQ:\nFOR\n"
         "ECHO x > \nVER /?\n",
         "hello  world\n\nECHO is off\nhi there!\n[]\nPATH=C:\\BIN;C:\\DOS\n Volume in drive C has no label\n"
         "Bad command or file name\nBad command or file name\nInvalid drive specification\nSyntax error\n"
         "Syntax error\nDisplays the version.\n\nVER\n"},
        {"LISTING", "DIR C:\\DATA\nDIR C:\\DATA /B\nDIR C:\\NOPE\n",
         " Volume in drive C has no label\n Directory of C:\\DATA\n\n"
         ".                <DIR>      @\n..               <DIR>      @\nREADME   TXT              5 @\n"
         "        1 file(s)              5 bytes\n@ bytes free\nREADME.TXT\n"
         " Volume in drive C has no label\n Directory of C:\\\n\nFile not found\n"},
    };
    std::string statements;
    for (const Case& c : cases) {
        file(std::string(c.name) + ".BAT", dos_text(std::string("@ECHO OFF\n") + c.lines));
        statements += "@RA = @Spawn(" +
                      quoted(std::string("Z:\\COMMAND.COM /C ") + c.name + ".BAT > C:\\" + c.name + ".OUT") +
                      ")\r\n";
    }
    ASSERT_EQ(run(statements), 0) << slurp(s.path("err.txt"));
    EXPECT_TRUE(shown("Results 0 99")); // the second interpreter ends as a program does
    for (const Case& c : cases) {
        // "@" stands for what the clock and the host decide (dates, free bytes).
        std::string got = on_c(std::string(c.name) + ".OUT"), want = dos_text(c.output);
        size_t g = 0;
        bool same = true;
        for (size_t w = 0; w < want.size() && same; ++w) {
            if (want[w] != '@') {
                same = g < got.size() && got[g++] == want[w];
                continue;
            }
            while (g < got.size() && got[g] != '\r') ++g;
            if (w + 1 < want.size() && want[w + 1] != '\r') {
                size_t end = got.rfind(want.substr(w + 1, want.find('\r', w + 1) - w - 1), g);
                same = end != std::string::npos;
                g = same ? end : g;
            }
        }
        EXPECT_TRUE(same && g == got.size()) << c.name << ":\n" << got;
    }
    EXPECT_FALSE(fs::exists(s.path("c/NEW")));
    EXPECT_FALSE(fs::exists(s.path("c/B.TXT")));
    EXPECT_EQ(on_c("D.TXT"), "alpha\r\nalpha\r\n");
}

// A batch file with arguments, SHIFT, GOTO, FOR and CALL; IF ERRORLEVEL and IF EXIST after a child's exit
// code; a pipe and input redirection through a host program; the @Spawn result is the last program's.
TEST_F(ShellRun, BatchFiles) {
    program("EXIT3.EXE", "exit 3");
    program("UPPER.EXE", "tr a-z A-Z");
    fs::create_directories(s.path("c/SET"));
    file("SET/ONE.TXT", "");
    file("SET/TWO.TXT", "");
    file("WORDS.TXT", "from a file\r\n");
    file("ARGS.BAT",
         dos_text("@ECHO OFF\n:again\nIF \"%1\"==\"\" GOTO done\nECHO [%1] >> C:\\ARGS.OUT\nSHIFT\n"
                  "GOTO again\n:DONE\nFOR %%F IN (x C:\\SET\\*.TXT) DO ECHO item %%F >> C:\\ARGS.OUT\n"
                  "CALL SUB.BAT one\nECHO back %0 >> C:\\ARGS.OUT\n"));
    file("SUB.BAT", dos_text("@ECHO OFF\nECHO sub %1 >> C:\\ARGS.OUT\n"));
    file("LEVEL.BAT",
         dos_text("@ECHO OFF\nEXIT3\nIF ERRORLEVEL 4 ECHO four> C:\\LEVEL.OUT\n"
                  "IF ERRORLEVEL 3 ECHO three>> C:\\LEVEL.OUT\nIF NOT ERRORLEVEL 3 ECHO not>> C:\\LEVEL.OUT\n"
                  "IF EXIST EXIT3.EXE ECHO exists>> C:\\LEVEL.OUT\n"
                  "IF NOT EXIST NOPE.TXT ECHO missing>> C:\\LEVEL.OUT\nECHO ran\n"));
    ASSERT_EQ(run("@RA = @Spawn(\"ARGS.BAT a b,c\")\r\n@RB = @Spawn(\"LEVEL\")\r\n"
                  "@Spawn(\"ECHO piped | UPPER > C:\\\\PIPE.OUT\")\r\n"
                  "@Spawn(\"UPPER < WORDS.TXT >> C:\\\\PIPE.OUT\")\r\n"),
              0)
        << slurp(s.path("err.txt"));
    EXPECT_TRUE(shown("Results -1 3")); // only internal commands in the first
    EXPECT_EQ(on_c("ARGS.OUT"),
              "[a] \r\n[b] \r\n[c] \r\nitem x \r\nitem ONE.TXT \r\nitem TWO.TXT \r\nsub one \r\n"
              "back c \r\n"); // SHIFT moves %0 too
    EXPECT_EQ(on_c("LEVEL.OUT"), "three\r\nexists\r\nmissing\r\n");
    EXPECT_EQ(on_c("PIPE.OUT"), "PIPED \r\nFROM A FILE\r\n");
    for (const auto& entry : fs::directory_iterator(s.path("c")))
        EXPECT_EQ(entry.path().filename().string().find("%PIPE"), std::string::npos) << entry.path();
}

// The break key in a batch file's endless loop (once its PAUSE has taken a key, so that the installer
// does not see the break first): DOS's question, N goes on, Y ends it and the run goes on. Abort, Retry,
// Fail? for output redirected onto a write-protected drive.
TEST_F(ShellRun, BreakKeyAndCriticalErrors) {
    file("LOOP.BAT", dos_text("@ECHO OFF\nPAUSE\n:top\nECHO tick>> C:\\TICKS.TXT\nGOTO top\n"));
    fs::create_directories(s.path("a"));
    ASSERT_EQ(run("@RA = @Spawn(\"LOOP.BAT\")\r\n@RB = @Spawn(\"ECHO hi > A:\\\\X.TXT\")\r\n",
                  "Enter Break n Break n Break y f x\n",
                  "[drives.A]\npath = \"a\"\nkind = \"removable\"\nwrite_protected = true\n"),
              0)
        << slurp(s.path("err.txt"));
    EXPECT_TRUE(shown("Terminate batch job (Y/N)? N")) << screens();
    EXPECT_TRUE(shown("Write protect error writing drive A")) << screens();
    EXPECT_TRUE(shown("Abort, Retry, Fail?")) << screens();
    EXPECT_TRUE(shown("Results -1 -1")) << screens();
    EXPECT_NE(on_c("TICKS.TXT").find("tick\r\n"), std::string::npos); // it went on after N
    EXPECT_TRUE(fs::is_empty(s.path("a")));
}

// Batch files that start themselves without end: through CALL, through CALL inside FOR (which runs the
// called file before its next item) and through a second interpreter. Each stops at DOS's message when
// the nesting is too deep, and the run goes on.
TEST_F(ShellRun, EndlessNestingEndsWithDosMessage) {
    file("SELF.BAT", dos_text("@ECHO OFF\nCALL SELF.BAT\n"));
    file("LOOP.BAT", dos_text("@ECHO OFF\nFOR %%A IN (x) DO CALL LOOP.BAT\n"));
    file("NEST.BAT", dos_text("@ECHO OFF\nZ:\\COMMAND /C NEST.BAT\n"));
    std::string statements;
    for (const char* name : {"SELF", "LOOP", "NEST"})
        statements += "@Spawn(" +
                      quoted(std::string("Z:\\COMMAND.COM /C ") + name + ".BAT > C:\\" + name + ".OUT") +
                      ")\r\n";
    ASSERT_EQ(run(statements), 0) << slurp(s.path("err.txt"));
    EXPECT_TRUE(shown("Results 99 99")) << screens();
    for (const char* name : {"SELF", "LOOP", "NEST"})
        EXPECT_EQ(on_c(std::string(name) + ".OUT"), "Insufficient memory\r\n") << name;
}

// Z:, the interpreter's own drive, can be made current at the prompt and in a batch file, as on DOS;
// the installer goes on on the drive it was on.
TEST_F(ShellRun, TheSystemDriveCanBeCurrentInTheInterpreter) {
    file("Z.BAT", dos_text("@ECHO OFF\nZ:\nCD\nDIR /B\n"));
    ASSERT_EQ(run("@RA = @Spawn(\"Z:\\\\COMMAND.COM /C Z.BAT > C:\\\\Z.OUT\")\r\n@System(\"\")\r\n"
                  "@RB = @Spawn(\"CD > C:\\\\WHERE.OUT\")\r\n",
                  "\"z:\" Enter \"exit\" Enter x\n"),
              0)
        << slurp(s.path("err.txt"));
    EXPECT_EQ(on_c("Z.OUT"), dos_text("Z:\\\nCOMMAND.COM\n"));
    EXPECT_TRUE(shown("Z:\\>")) << screens(); // the prompt typed on
    EXPECT_FALSE(shown("Invalid drive specification")) << screens();
    EXPECT_EQ(on_c("WHERE.OUT"), dos_text("C:\\\n"));
}

// Ctrl-C that ends a program in a batch file asks whether the batch file ends too.
TEST_F(ShellRun, CtrlCInAProgramStopsTheBatchFile) {
    program("STOPPED.EXE", "kill -INT $$");
    file("STOP.BAT", dos_text("@ECHO OFF\nSTOPPED\nECHO after> C:\\AFTER.TXT\n"));
    ASSERT_EQ(run("@RA = @Spawn(\"STOP\")\r\n", "y x\n"), 0) << slurp(s.path("err.txt"));
    EXPECT_TRUE(shown("Terminate batch job (Y/N)?")) << screens();
    EXPECT_TRUE(shown("Results -1 99")) << screens();
    EXPECT_FALSE(fs::exists(s.path("c/AFTER.TXT")));
}

// A DOS path with backslashes and quoted arguments reach a host program byte for byte, split as DOS C
// start-up code splits a tail.
TEST_F(ShellRun, ArgumentsReachTheProgramAsTyped) {
    program("ARGV.EXE", "for a in \"$@\"; do printf '%s|' \"$a\"; done > ARGV.OUT\nexit 7");
    ASSERT_EQ(run("@RA = @Spawn(" +
                  quoted("C:\\ARGV.EXE C:\\STARS\\X.TXT /Q \"two  words\" a\\\"b $HOME 'q'") + ")\r\n"),
              0)
        << slurp(s.path("err.txt"));
    EXPECT_TRUE(shown("Results 7 99"));
    EXPECT_EQ(on_c("ARGV.OUT"), "C:\\STARS\\X.TXT|/Q|two  words|a\"b|$HOME|'q'|");
}

// Typed text placed into command lines (a real @GetString answer): whatever it holds, no host program
// runs that the drives do not hold and nothing outside the drives changes.
TEST_F(ShellRun, TypedTextNeverReachesAHostShell) {
    const std::string kInjections[] = {
        "1234 $(touch ../INJECTED)",  "x; touch INJECTED",
        "x && touch INJECTED",        "x || touch INJECTED",
        "x | touch INJECTED",         "`touch INJECTED`",
        "x > ../../OUTSIDE.TXT",      "x < /etc/passwd",
        "..\\\\..\\\\..\\\\ESCAPED",  "%PATH%;touch INJECTED",
        "x\\u0001\\u001b[2J\\u0007y", std::string(300, 'L') + "; touch INJECTED",
    };
    // Every host file outside the drive, with its size.
    auto outside = [&] {
        std::set<std::pair<std::string, uintmax_t>> files;
        for (const auto& entry : fs::recursive_directory_iterator(s.dir)) {
            const std::string path = entry.path().string();
            // The drive, and what the test's own command line writes (the screens, standard output and
            // error), may change.
            if (path.rfind(s.path("c"), 0) == 0) continue;
            if (path == s.path("screen.log") || path == s.path("out.txt") || path == s.path("err.txt") ||
                path == s.path("answers.toml"))
                continue;
            files.insert({path, entry.is_regular_file() ? entry.file_size() : 0});
        }
        return files;
    };
    const std::string script = "@GetString @Serial\r\nSerial number?\r\n@EndString\r\n"
                               "@RA = @Spawn(\"TOOL.EXE @Serial\")\r\n@RB = @Spawn(\"ECHO @Serial\")\r\n"
                               "@Spawn(\"@Serial\")\r\n@Spawn(\"C:\\\\TOOL.EXE > @Serial\")\r\n";
    settings = "PAKVERO_ANSWERS=answers.toml";
    tooltest::write_text(s.path("answers.toml"), "[input]\nSERIAL = \"harmless\"\n");
    run(script, "x\n"); // every file of a run is there before the first comparison
    for (const std::string& text : kInjections) {
        fs::remove_all(s.path("c"));
        fs::create_directories(s.path("c"));
        program("TOOL.EXE", "printf '%s|' \"$@\" >> TOOL.OUT");
        std::set<std::pair<std::string, uintmax_t>> before = outside();
        tooltest::write_text(s.path("answers.toml"), "[input]\nSERIAL = \"" + text + "\"\n");
        run(script, "x\n");
        EXPECT_EQ(outside(), before) << text;
        EXPECT_FALSE(fs::exists(s.path("c/INJECTED"))) << text;
        if (text == kInjections[0]) { // the tool itself ran, with the text as its arguments
            EXPECT_EQ(on_c("TOOL.OUT"),
                      "1234|$(touch|../INJECTED)|$(touch|../INJECTED)|"); // the second: "> 1234"
        }
    }
}

// The demo's STARS.BAT as an installation starts it: through @Spawn (its output redirected by a second
// interpreter) and as the program that takes the installer's place at the end, its output the process's.
TEST_F(ShellRun, TheDemosBatchFile) {
    fs::create_directories(s.path("c/STARS"));
    fs::copy_file(std::string(PAKVERO_SOURCE_DIR) + "/demo/product/STARS.BAT", s.path("c/STARS/STARS.BAT"));
    const std::string shown_lines = "* . * . * . * . * . * . *\n STARFIELD 1.0 is installed.\n"
                                    "* . * . * . * . * . * . *\n";
    ASSERT_EQ(run("@RA = @Spawn(\"Z:\\\\COMMAND.COM /C C:\\\\STARS\\\\STARS.BAT > C:\\\\STARS.OUT\")\r\n"
                  "@Finish\r\nDone.\r\n@Execute \"C:\\\\STARS\\\\STARS.BAT\", \"\"\r\n@EndFinish\r\n"),
              0)
        << slurp(s.path("err.txt"));
    EXPECT_EQ(on_c("STARS.OUT"), dos_text(shown_lines));
    EXPECT_EQ(slurp(s.path("out.txt")), shown_lines);
}

} // namespace
