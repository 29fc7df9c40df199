// Programs started in the middle of a run with @Spawn and @System: real child programs (scripts on the
// virtual drive C:), the interpreter named by COMSPEC, the installer's memory written out meanwhile.
#include "../tools/tool_run.h"
#include "e2e/run_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {

using e2e::slurp;
using e2e::snapshots;

namespace fs = std::filesystem;

class LaunchRun : public ::testing::Test {
  protected:
    tooltest::Scratch s;
    std::string profile = "[dos]\nstart = \"C:\\\\\"\n";
    std::string drive_c = "[drives.C]\npath = \"c\"\nkind = \"fixed\"\n";

    void SetUp() override {
        fs::create_directories(s.path("c/TOOLS"));
        tooltest::write_text(s.path("c/COMMAND.COM"), "");
    }
    // A program on C: (a shell script) that notes it ran in the scratch folder's log.
    void program(const std::string& name, const std::string& body) {
        tooltest::write_text(s.path("c/" + name), "#!/bin/sh\necho \"" + name + " $*\" >> '" +
                                                      s.path("log.txt") + "'\n" + body + "\n");
    }
    // Runs the script's statements after the project block, then shows @RA, @RB and @RC.
    int run_script(const std::string& statements, const std::string& keys) {
        std::string script =
            "@DefineProject\r\n@Name = \"Demo\"\r\n@Version = \"1.0\"\r\n@SubDir = \"\\\\DEMO\"\r\n"
            "@OutDrive = C\r\n@EndProject\r\n"
            "@DefineVars\r\n@Integer @RA = 99\r\n@Integer @RB = 99\r\n@Integer @RC = 99\r\n"
            "@EndVars\r\n" +
            statements + "\r\n@Display\r\nResults @RA @RB @RC\r\n@Pause\r\n@EndDisplay\r\n";
        tooltest::write_text(s.path("README.TXT"), "read me\r\n");
        tooltest::write_text(s.path("SETUP.DAT"), script);
        EXPECT_EQ(tooltest::run(tooltest::tool("redlib") + " create " + s.path("SETUP.RED") + " " +
                                s.path("README.TXT"))
                      .status,
                  0);
        tooltest::Result joined =
            tooltest::run(tooltest::tool("bindler") + " " + tooltest::tool("pakvero") + " " +
                          s.path("SETUP.DAT") + " " + s.path("SETUP.RED") + " " + s.path("INSTALL.EXE"));
        EXPECT_EQ(joined.status, 0) << joined.output;
        tooltest::write_text(s.path("pc.toml"), profile + "\n" + drive_c);
        tooltest::write_text(s.path("keys.txt"), keys);
        std::string command =
            "cd '" + s.dir + "' && env -u PAKVERO_DRIVES PAKVERO_MACHINE=pc.toml " +
            "PAKVERO_KEYS=@keys.txt PAKVERO_SCREEN=screen.log ./INSTALL.EXE >out.txt 2>err.txt "
            "</dev/null";
        int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::vector<std::string> shots() { return snapshots(slurp(s.path("screen.log"))); }
    bool shown(const std::string& text) {
        for (const std::string& shot : shots())
            if (shot.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(LaunchRun, ExitCodesOfTheChildren) {
    program("EXIT0.BAT", "exit 0");
    program("TOOLS/EXIT3.EXE", "exit 3");
    // A batch that runs two programs gives the second one's code.
    program("TWO.BAT", "sh -c 'exit 1'\nsh -c 'exit 4'");
    profile += "environment = [\"COMSPEC=C:\\\\COMMAND.COM\", \"PATH=C:\\\\DOS;C:\\\\TOOLS\"]\n";
    int status = run_script("@RA = @Spawn(\"EXIT0\")\r\n@RB = @Spawn(\"exit3 /q 'a b'\", 1, 2, 3)\r\n"
                            "@RC = @System(\"TWO.BAT\")\r\n",
                            "x\n");
    EXPECT_EQ(status, 0) << slurp(s.path("err.txt"));
    EXPECT_TRUE(shown("Results 0 3 4")) << slurp(s.path("screen.log"));
    EXPECT_EQ(slurp(s.path("log.txt")), "EXIT0.BAT \nTOOLS/EXIT3.EXE /q a b\nTWO.BAT \n");
}

TEST_F(LaunchRun, WithoutTheInterpreterNothingRuns) {
    program("EXIT0.BAT", "exit 0");
    struct Case {
        std::string environment;
        bool interpreter_file;
    };
    // COMSPEC naming a file that is not there; no COMSPEC and no C:\COMMAND.COM.
    const Case cases[] = {{"[\"COMSPEC=C:\\\\TOOLS\\\\CMD.COM\"]", true}, {"[\"PATH=C:\\\\\"]", false}};
    for (const Case& c : cases) {
        if (!c.interpreter_file) fs::remove(s.path("c/COMMAND.COM"));
        profile = "[dos]\nstart = \"C:\\\\\"\nenvironment = " + c.environment + "\n";
        EXPECT_EQ(run_script("@RA = @Spawn(\"EXIT0.BAT\")\r\n", "x\n"), 0) << slurp(s.path("err.txt"));
        EXPECT_TRUE(shown("Results -1 99 99")) << c.environment;
        EXPECT_FALSE(fs::exists(s.path("log.txt"))) << c.environment;
    }
}

const std::regex kMemoryFileName("(^|\n)[0-9A-F]{8}\n");

// The installer's memory goes to XMS, else EMS, else a memory file in the current directory of the
// first fixed disk, which is gone after the launch.
TEST_F(LaunchRun, TheMemoryGoesWhereTheMachineHasRoom) {
    program("LIST.BAT", "ls > '" + s.path("listing.txt") + "'");
    struct Case {
        std::string memory;
        bool file;
    };
    const Case cases[] = {
        {"", false},
        {"[xms]\npresent = false\n[ems]\npresent = true\ntotal_pages = 64\nfree_pages = 64\n", false},
        {"[xms]\nlargest_kb = 8\n[ems]\npresent = true\ntotal_pages = 64\nfree_pages = 1\n", true},
    };
    for (const Case& c : cases) {
        profile = "[dos]\nstart = \"C:\\\\TOOLS\"\n" + c.memory;
        EXPECT_EQ(run_script("@ChDir \"C:\\\\\"\r\n@RA = @Spawn(\"C:\\\\LIST.BAT\")\r\n", "x\n"), 0)
            << slurp(s.path("err.txt"));
        EXPECT_TRUE(shown("Results 0 99 99")) << c.memory;
        std::string listing = slurp(s.path("listing.txt"));
        EXPECT_EQ(std::regex_search(listing, kMemoryFileName), c.file) << c.memory << listing;
        for (const auto& entry : fs::directory_iterator(s.path("c")))
            EXPECT_FALSE(std::regex_match(entry.path().filename().string(), std::regex("[0-9A-F]{8}")))
                << entry.path();
    }
}

const char* const kNoSwapMemory = "[xms]\npresent = false\n";

TEST_F(LaunchRun, NoRoomForTheMemoryFile) {
    program("EXIT0.BAT", "exit 0");
    profile += kNoSwapMemory;
    drive_c += "free = 4096\n";
    EXPECT_EQ(run_script("@RA = @Spawn(\"EXIT0.BAT\")\r\n", "x\n"), 0) << slurp(s.path("err.txt"));
    EXPECT_TRUE(shown("Results -1 99 99"));
    EXPECT_FALSE(fs::exists(s.path("log.txt")));
}

// A child that deletes the memory file: the disk prompt until Esc, then the fatal report.
TEST_F(LaunchRun, AChildThatDeletesTheMemoryFile) {
    program("DELETE.BAT", "rm -f [0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]");
    profile += kNoSwapMemory;
    EXPECT_EQ(run_script("@RA = @Spawn(\"DELETE.BAT\")\r\n", "x Esc\n"), 2) << slurp(s.path("err.txt"));
    std::vector<std::string> log = shots();
    ASSERT_EQ(log.size(), 3u) << slurp(s.path("screen.log"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(log[i].find("Please insert the disk with the memory file in drive C:"), std::string::npos)
            << log[i];
        EXPECT_NE(log[i].find("Press ESCape to abort, or any other key to retry"), std::string::npos)
            << log[i];
    }
    EXPECT_NE(log[2].find("FATAL ERROR: The memory file is missing!"), std::string::npos) << log[2];
}

} // namespace
