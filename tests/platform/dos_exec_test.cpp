#include "dos_fixture.h"
#include "platform/dos_exec.h"

#include <filesystem>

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
    EXPECT_EQ(dos_exec("exit 0"), 127);                                  // the interpreter cannot start
    install([](MachineProfile& m) { m.command_interpreter = "sh -c"; }); // found on the host's PATH
    EXPECT_EQ(dos_exec("exit 4"), 4);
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
