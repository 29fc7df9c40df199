// The command interpreter's readers as tables (command lines, variables, a program's arguments), and
// a program that takes the installer's place: a host program as itself, a batch file in the interpreter.
#include "dos_fixture.h"
#include "platform/bios/interrupts.h"
#include "platform/dos/process.h"
#include "platform/shell/batch_file.h"
#include "platform/shell/command_line.h"
#include "platform/shell/host_start.h"
#include "platform/shell/program_args.h"
#include "platform/shell/shell.h"

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Shell = DosMachine;

// A part as one text: name|tail|<input|>output (">>" when appended).
std::string shown(const CommandPart& p) {
    return p.name + "|" + p.tail + "|<" + p.input + "|" + (p.append ? ">>" : ">") + p.output;
}

TEST(CommandLine, NameTailRedirectionsAndPipes) {
    struct Case {
        const char* line;
        std::vector<std::string> parts; // empty: refused
        bool quiet = false;
    };
    const Case cases[] = {
        {"DIR /W", {"DIR| /W|<|>"}},
        {"  C:\\TOOLS\\X.EXE a b ", {"C:\\TOOLS\\X.EXE| a b |<|>"}},
        {"CD\\DOS", {"CD|\\DOS|<|>"}},     // an internal command ends its name at a backslash
        {"ECHO.", {"ECHO|.|<|>"}},         // or a period
        {"ECHOX.BAT", {"ECHOX.BAT||<|>"}}, // but not inside a longer name
        {"DIR/B", {"DIR|/B|<|>"}},
        {"@ECHO OFF", {"ECHO| OFF|<|>"}, true},
        {"SORT<IN.TXT>OUT.TXT", {"SORT||<IN.TXT|>OUT.TXT"}},
        {"TYPE A >> LOG.TXT", {"TYPE| A |<|>>LOG.TXT"}},
        {"ECHO \"a > b\" | MORE", {"ECHO| \"a > b\" |<|>", "MORE||<|>"}}, // quotes keep > and |
        {"A | B | C", {"A| |<|>", "B| |<|>", "C||<|>"}},
        {"ECHO x >", {}},
        {"| B", {}},
        {"", {"||<|>"}},
    };
    for (const Case& c : cases) {
        CommandLine line = parse_command_line(c.line);
        std::vector<std::string> got;
        for (const CommandPart& p : line.parts) got.push_back(shown(p));
        EXPECT_EQ(got, c.parts) << c.line;
        EXPECT_EQ(line.error.empty(), !c.parts.empty()) << c.line;
        EXPECT_EQ(line.quiet, c.quiet) << c.line;
    }
}

TEST_F(Shell, VariablesAsDosPutsThemIn) {
    ASSERT_EQ(dos_putenv("GREETING=hello"), 0);
    BatchFile batch;
    batch.args = {"RUN.BAT", "one", "two"};
    struct Case {
        const char* line;
        const char* typed; // on a command line
        const char* batch; // in a batch file
    };
    const Case cases[] = {
        {"ECHO %GREETING% %greeting%", "ECHO hello hello", "ECHO hello hello"},
        {"ECHO %NOSUCH%!", "ECHO %NOSUCH%!", "ECHO !"},
        {"ECHO %0 %1 %2 %3", "ECHO %0 %1 %2 %3", "ECHO RUN.BAT one two "},
        {"FOR %%V IN (a) DO ECHO %%V", "FOR %V IN (a) DO ECHO %V", "FOR %V IN (a) DO ECHO %V"},
        {"ECHO 100%", "ECHO 100%", "ECHO 100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expand_line(c.line, nullptr), c.typed) << c.line;
        EXPECT_EQ(expand_line(c.line, &batch), c.batch) << c.line;
    }
}

TEST(ProgramArgs, SplitAsDosCStartUpCode) {
    struct Case {
        const char* tail;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {" C:\\STARS\\X.TXT /Q", {"C:\\STARS\\X.TXT", "/Q"}},
        {"\t\"two  words\"  x", {"two  words", "x"}},
        {"a\\\"b \\\\\"c d\"", {"a\"b", "\\c d"}},
        {"C:\\DIR\\ 'q' $(x);y", {"C:\\DIR\\", "'q'", "$(x);y"}},
        {"\"\"", {""}},
        {"   ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(split_tail(c.tail), c.args) << c.tail;
}

// In a child process: the status the program ended with, or 100 + the DOS error of a failed start;
// its standard output in out.
int run_program(const char* program, const char* arguments, std::string* out = nullptr) {
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fd[1], 1);
        close(pipe_fd[0]);
        // The child never returns into the tests, whatever an earlier test left the way out set to.
        try {
            _exit(100 + static_cast<int>(dos_exec_program(program, "NAME", arguments)));
        } catch (const HostExit& e) {
            _exit(e.status);
        } catch (...) {
            _exit(99);
        }
    }
    close(pipe_fd[1]);
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(pipe_fd[0], buffer, sizeof buffer)) > 0)
        if (out) out->append(buffer, static_cast<size_t>(got));
    close(pipe_fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Shell, AProgramFileReplacesTheProcess) {
    fs::create_directories(c.sub("APP/SUB.EXE"));
    fs::create_directory(c.sub("WORK"));
    // As an installation leaves them: without the host's execute permission.
    put(c.sub("APP/setup.exe"), "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > ran.txt\nexit 4\n");
    fs::copy_file("/bin/true", c.sub("APP/TRUE.EXE"));
    chmod(c.sub("APP/TRUE.EXE").c_str(), 0644);
    put(c.sub("APP/TEXT.EXE"), "echo not a program\n");
    put(c.sub("APP/LAST.BAT"), "@ECHO OFF\r\nECHO %0 [%1] [%2]\r\nC:\\APP\\SETUP.EXE\r\n");
    ASSERT_EQ(dos_chdir("C:\\WORK"), DosError::None);
    struct Case {
        const char* program;
        int status;
    };
    const Case cases[] = {
        {"C:\\APP\\SETUP.EXE", 4},  {"\\APP\\TRUE.EXE", 0},   {"C:\\APP\\TEXT.EXE", 100 + 11},
        {"C:\\APP\\NONE.EXE", 102}, {"C:\\NOPE\\X.EXE", 103}, {"C:\\APP\\SUB.EXE", 105},
    };
    for (const Case& k : cases) EXPECT_EQ(run_program(k.program, "two words; exit 9"), k.status) << k.program;
    // One argument after the name, read by no interpreter; the program starts in the current directory.
    EXPECT_EQ(get(c.sub("WORK/ran.txt")), "1|two words; exit 9");
    EXPECT_EQ(dos_last_error(), 0); // the failures stayed in the children
    // A batch file is read by the interpreter, its output the process's, its ERRORLEVEL the status.
    std::string out;
    EXPECT_EQ(run_program("C:\\APP\\LAST.BAT", "one two", &out), 4);
    EXPECT_EQ(out, "NAME [one] [two]\n");
}

// A script reads the last child's code through the registers; DOS hands it out once.
TEST_F(Shell, TheLastChildsCodeIsReadOnceThroughTheRegisters) {
    put(c.sub("CODE.EXE"), "#!/bin/sh\nexit $1\n");
    put(c.sub("KILLED.EXE"), "#!/bin/sh\nkill -9 $$\n");
    auto return_code = [] {
        Registers r;
        r.ax = 0x4D00;
        pc_interrupt(0x21, r);
        EXPECT_FALSE(r.carry);
        return r.ax;
    };
    EXPECT_EQ(shell_command("CODE 261"), 5);
    EXPECT_EQ(return_code(), 0x0005);
    EXPECT_EQ(return_code(), 0x0000);
    EXPECT_EQ(shell_command("KILLED"), kNoExitCode);
    EXPECT_EQ(return_code(), 0x0100); // broken off
    EXPECT_EQ(shell_command("CODE 3"), 3);
    EXPECT_EQ(shell_command("NONE x"), kNoExitCode); // never started: the code stays
    EXPECT_EQ(return_code(), 0x0003);
}

// The interpreter has an environment of its own, as a child program does; the current directory it
// leaves stays.
TEST_F(Shell, WhatTheInterpreterSetsEndsWithIt) {
    fs::create_directory(c.sub("WORK"));
    put(c.sub("SHOW.EXE"), "#!/bin/sh\nprintf '%s' \"$LEVEL\" > SHOWN.TXT\n");
    ASSERT_EQ(dos_putenv("LEVEL=outer"), 0);
    const char* before = dos_getenv("LEVEL");
    EXPECT_EQ(shell_command("SET LEVEL=inner"), kNoExitCode);
    EXPECT_STREQ(dos_getenv("LEVEL"), "outer");
    EXPECT_STREQ(before, "outer"); // what was read stays readable
    put(c.sub("GO.BAT"), "SET LEVEL=batch\r\nPATH C:\\NEW\r\nCD WORK\r\nC:\\SHOW\r\n");
    EXPECT_EQ(shell_command("GO"), 0);
    EXPECT_EQ(get(c.sub("WORK/SHOWN.TXT")), "batch");
    EXPECT_STREQ(dos_getenv("LEVEL"), "outer");
    EXPECT_STREQ(dos_getenv("PATH"), "C:\\DOS");
    char cwd[64];
    ASSERT_EQ(dos_getcwd(0, cwd), DosError::None);
    EXPECT_STREQ(cwd, "WORK");
}

} // namespace
