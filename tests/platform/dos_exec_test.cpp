#include "dos_fixture.h"
#include "platform/bios/interrupts.h"
#include "platform/dos/dos_exec.h"

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using DosExec = DosMachine;

TEST_F(DosExec, RunsInTheCurrentDirectoryWithTheDosEnvironment) {
    fs::create_directory(c.sub("WORK"));
    ASSERT_EQ(dos_chdir("C:\\WORK"), DosError::None);
    ASSERT_EQ(dos_putenv("GREETING=hello"), 0);
    EXPECT_EQ(dos_exec("echo \"$GREETING\" > OUT.TXT; test -n \"$PATH\" && exit 3"), 3);
    EXPECT_EQ(get(c.sub("WORK/OUT.TXT")), "hello\n");
    EXPECT_EQ(dos_exec(""), 0);
    EXPECT_EQ(dos_exec("kill -9 $$"), kNoExitCode);
}

TEST_F(DosExec, ProfileNamesTheInterpreter) {
    install([](MachineProfile& m) { m.command_interpreter = "/nonexistent/shell -c"; });
    EXPECT_EQ(dos_exec("exit 0"), kNoExitCode);                          // the interpreter cannot start
    install([](MachineProfile& m) { m.command_interpreter = "sh -c"; }); // found on the host's PATH
    EXPECT_EQ(dos_exec("exit 4"), 4);
}

TEST_F(DosExec, AProgramOnTheDrivesStandsForTheFirstWord) {
    fs::create_directory(c.sub("BIN"));
    put(c.sub("BIN/TOOL.BAT"), "#!/bin/sh\nprintf '%s|' \"$@\" > ARGS.TXT\nexit 6\n");
    EXPECT_EQ(dos_exec(" one 'two three' > SHOWN.TXT", "C:\\BIN\\TOOL.BAT"), 6);
    EXPECT_EQ(get(c.sub("ARGS.TXT")), "one|two three|"); // the rest of the line is the interpreter's
    EXPECT_EQ(dos_exec(" x", "C:\\BIN\\NONE.BAT"), kNoExitCode);
}

// The terminal's quit key during a child that ignores it: the child and what it started end at once.
TEST_F(DosExec, TheQuitKeyEndsAHungChild) {
    ASSERT_EQ(dos_putenv(("INSTALLER=" + std::to_string(getpid())).c_str()), 0);
    EXPECT_EQ(dos_exec("sh -c 'trap \"\" QUIT; kill -QUIT $INSTALLER; sleep 1; echo late > LATE.TXT'"),
              kNoExitCode);
    usleep(1500 * 1000); // longer than the grandchild would have slept
    EXPECT_FALSE(fs::exists(c.sub("LATE.TXT")));
}

// In a child process: the status the program ended with, or 100 + the DOS error of a failed start.
int run_program(const char* program, const char* arguments) {
    pid_t pid = fork();
    if (pid == 0) _exit(100 + static_cast<int>(dos_exec_program(program, "NAME", arguments)));
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DosExec, AProgramFileReplacesTheProcess) {
    fs::create_directories(c.sub("APP/SUB.EXE"));
    fs::create_directory(c.sub("WORK"));
    // As an installation leaves them: without the host's execute permission.
    put(c.sub("APP/setup.bat"), "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > ran.txt\nexit 4\n");
    fs::copy_file("/bin/true", c.sub("APP/TRUE.EXE"));
    chmod(c.sub("APP/TRUE.EXE").c_str(), 0644);
    put(c.sub("APP/TEXT.EXE"), "echo not a program\n");
    ASSERT_EQ(dos_chdir("C:\\WORK"), DosError::None);
    struct Case {
        const char* program;
        int status;
    };
    const Case cases[] = {
        {"C:\\APP\\SETUP.BAT", 4},  {"\\APP\\TRUE.EXE", 0},   {"C:\\APP\\TEXT.EXE", 100 + 11},
        {"C:\\APP\\NONE.EXE", 102}, {"C:\\NOPE\\X.EXE", 103}, {"C:\\APP\\SUB.EXE", 105},
    };
    for (const Case& k : cases) EXPECT_EQ(run_program(k.program, "two words; exit 9"), k.status) << k.program;
    // One argument after the name, read by no interpreter; the program starts in the current directory.
    EXPECT_EQ(get(c.sub("WORK/ran.txt")), "1|two words; exit 9");
    EXPECT_EQ(dos_last_error(), 0); // the failures stayed in the children
}

TEST_F(DosExec, ClockFromTheProfileStandsStill) {
    std::string error;
    fs::create_directory(c.sub("C"));
    ASSERT_TRUE(machine_load_from_text(
        ("[dos]\nclock = \"1995-06-15 13:05:09\"\n[drives.C]\npath = \"" + c.path + "\"\n").c_str(),
        "clock.toml", error))
        << error;
    DosDateTime t = dos_get_date_time();
    EXPECT_EQ(t.year, 1995);
    EXPECT_EQ(t.month, 6);
    EXPECT_EQ(t.day, 15);
    EXPECT_EQ(t.weekday, 4); // a Thursday
    EXPECT_EQ(t.hour, 13);
    EXPECT_EQ(t.minute, 5);
    EXPECT_EQ(t.second, 9);
    EXPECT_FALSE(machine_load_from_text("[dos]\nclock = \"1995-13-01 00:00:00\"\n", "bad.toml", error));
    EXPECT_EQ(error.rfind("machine profile bad.toml:2: key dos.clock: expected a time", 0), 0u) << error;
    machine_reset();
    EXPECT_GE(dos_get_date_time().year, 2024);
}

} // namespace

// A script reads the last child's code through the registers; DOS hands it out once.
TEST_F(DosExec, TheLastChildsCodeIsReadOnceThroughTheRegisters) {
    auto return_code = [] {
        Registers r;
        r.ax = 0x4D00;
        pc_interrupt(0x21, r);
        EXPECT_FALSE(r.carry);
        return r.ax;
    };
    EXPECT_EQ(dos_exec("exit 261"), 5);
    EXPECT_EQ(return_code(), 0x0005);
    EXPECT_EQ(return_code(), 0x0000);
    EXPECT_EQ(dos_exec("kill -9 $$"), kNoExitCode);
    EXPECT_EQ(return_code(), 0x0100); // broken off
    EXPECT_EQ(dos_exec("exit 3"), 3);
    EXPECT_EQ(dos_exec(" x", "C:\\NONE.BAT"), kNoExitCode); // never started: the code stays
    EXPECT_EQ(return_code(), 0x0003);
}
