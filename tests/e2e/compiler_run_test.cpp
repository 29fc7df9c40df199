// A combined file made with the project's own tools, run with the scripted front end: the project
// block, a display, the closing block and the program it starts.
#include "../tools/tool_run.h"
#include "e2e/run_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

using tooltest::run;
using tooltest::tool;

using e2e::slurp;

using e2e::snapshots;

const char* const kProject = "@DefineProject\r\n"
                             "@Name = \"Demo Product\"\r\n"
                             "@Version = \"1.0\"\r\n"
                             "@SubDir = \"\\\\DEMO\"\r\n"
                             "@OutDrive = C\r\n"
                             "@EndProject\r\n"
                             "@Display\r\n"
                             "Welcome to @NAME.\r\n"
                             "@Pause\r\n"
                             "@EndDisplay\r\n";

class CompiledRun : public ::testing::Test {
  protected:
    tooltest::Scratch s;

    // Joins the installer, the script and a one-file library into c/INSTALL.EXE and runs it on a PC
    // whose C: is c/; the exit status. The scripts are joined as they are, problems and all: what the
    // run makes of them is under test.
    // Further members of the library (files in the scratch folder) and lines of the profile's [dos].
    std::vector<std::string> members;
    std::string dos_lines;

    int run_installer(const std::string& script, const std::string& keys, const std::string& host_path = "") {
        std::filesystem::create_directories(s.path("c"));
        tooltest::write_text(s.path("README.TXT"), "read me\r\n");
        tooltest::write_text(s.path("SETUP.DAT"), script);
        std::string files = s.path("README.TXT");
        for (const std::string& m : members) files += " " + s.path(m);
        EXPECT_EQ(run(tool("redlib") + " create " + s.path("SETUP.RED") + " " + files).status, 0);
        tooltest::Result joined =
            run(tool("bindler") + " --force " + tool("pakvero") + " " + s.path("SETUP.DAT") + " " +
                s.path("SETUP.RED") + " " + s.path("c/INSTALL.EXE"));
        EXPECT_EQ(joined.status, 0) << joined.output;
        tooltest::write_text(s.path("pc.toml"), "[dos]\nstart = \"C:\\\\\"\n" + dos_lines +
                                                    "\n[drives.C]\npath = \"c\"\nkind = \"fixed\"\n");
        tooltest::write_text(s.path("keys.txt"), keys);
        std::string command = "cd '" + s.dir + "' && env -u PAKVERO_DRIVES PAKVERO_MACHINE=pc.toml " +
                              "PAKVERO_KEYS=@keys.txt PAKVERO_SCREEN=screen.log PATH='" +
                              (host_path.empty() ? s.path("c") : host_path) +
                              "':\"$PATH\" ./c/INSTALL.EXE >out.txt 2>err.txt </dev/null";
        int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    std::vector<std::string> shots() { return snapshots(slurp(s.path("screen.log"))); }
};

bool holds(const std::string& shot, const std::string& text) {
    return shot.find(text) != std::string::npos;
}

TEST_F(CompiledRun, DisplayThenTheClosingBlock) {
    int status = run_installer(
        std::string(kProject) + "@Finish\r\nAll done with @NAME.\r\n@Pause\r\n@EndFinish\r\n", "x y\n");
    EXPECT_EQ(status, 0) << slurp(s.path("err.txt"));
    std::vector<std::string> log = shots();
    ASSERT_GE(log.size(), 2u) << slurp(s.path("screen.log"));
    EXPECT_TRUE(holds(log[0], "Welcome to Demo Product.")) << log[0];
    EXPECT_TRUE(holds(log[0], "Press [Esc] to quit, any other key to continue ...")) << log[0];
    EXPECT_TRUE(holds(log[1], "All done with Demo Product.")) << log[1];
    EXPECT_TRUE(holds(log[1], "Press any key to continue ...")) << log[1];
    EXPECT_FALSE(holds(log[1], "Welcome")) << log[1];
}

// The installation closes the combined file when it has read the library; a closing block longer than
// the reader's buffer still reads on where compilation stopped.
TEST_F(CompiledRun, InstallThenALongClosingBlock) {
    std::string page;
    for (int i = 10; i < 50; ++i) page += "Line " + std::to_string(i) + " of the closing page.\r\n";
    const std::string kProjectOnly = std::string(kProject).substr(0, std::string(kProject).find("@Display"));
    int status = run_installer(
        kProjectOnly + "@DefineDisk\r\n@BeginLib SETUP\r\n@F README.TXT\r\n@EndLib\r\n@EndDisk\r\n" +
            "@Finish\r\n" + page + "Installed @NAME.\r\n@Pause\r\n@EndFinish\r\n",
        "x\n");
    EXPECT_EQ(status, 0) << slurp(s.path("err.txt"));
    EXPECT_EQ(slurp(s.path("c/DEMO/README.TXT")), "read me\r\n");
    std::vector<std::string> log = shots();
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(holds(log[0], "Line 49 of the closing page.")) << log[0];
    EXPECT_TRUE(holds(log[0], "Installed Demo Product.")) << log[0];
    EXPECT_TRUE(holds(log[0], "Press any key to continue ...")) << log[0];
}

// The product's own set-up program, installed from the library, is found the three ways a script can
// name it; the host's PATH knows nothing of the drives.
TEST_F(CompiledRun, ExecuteStartsTheInstalledProgram) {
    tooltest::write_text(s.path("SETUP2.EXE"), "#!/bin/sh\nprintf '%s|%s|%s' \"$#\" \"$1\" \"$(pwd)\" > '" +
                                                   s.path("ran.txt") + "'\nexit 5\n");
    members = {"SETUP2.EXE"};
    dos_lines = "environment = [\"COMSPEC=C:\\\\COMMAND.COM\", \"PATH=C:\\\\DOS;C:\\\\DEMO\"]\n";
    const std::string kInstall = std::string(kProject) +
                                 "@DefineDisk\r\n@BeginLib SETUP\r\n@F README.TXT\r\n@F SETUP2.EXE\r\n"
                                 "@EndLib\r\n@EndDisk\r\n@Finish\r\n";
    struct Case {
        std::string block, directory;
    };
    const Case cases[] = {
        {"@Execute(\"C:\\\\DEMO\\\\SETUP2.EXE\", \"/q; exit 9\")", "/c"},
        {"@ChDir \"\\\\DEMO\"\r\n@Execute(\"SETUP2.EXE /q; exit 9\")", "/c/DEMO"},
        {"@Execute \"SETUP2.EXE\", \"/q; exit 9\"", "/c"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(s.path("c"));
        int status =
            run_installer(kInstall + c.block + "\r\nnot reached\r\n@EndFinish\r\n", "x\n", "/usr/bin:/bin");
        EXPECT_EQ(status, 5) << c.block << slurp(s.path("err.txt"));
        // One argument: the whole text, with nothing in it run by an interpreter.
        EXPECT_EQ(slurp(s.path("ran.txt")), "1|/q; exit 9|" + s.dir + c.directory) << c.block;
    }
}

TEST_F(CompiledRun, ExecuteOfAFileThatCannotRunGoesOnWithTheBlock) {
    int status = run_installer(std::string(kProject) + "@DefineDisk\r\n@BeginLib SETUP\r\n@F README.TXT\r\n"
                                                       "@EndLib\r\n@EndDisk\r\n@Finish\r\n"
                                                       "@Execute(\"C:\\\\DEMO\\\\README.TXT\")\r\n"
                                                       "The block goes on.\r\n@Pause\r\n@EndFinish\r\n",
                               "x y z\n");
    EXPECT_EQ(status, 0) << slurp(s.path("err.txt"));
    std::vector<std::string> log = shots();
    ASSERT_GE(log.size(), 3u);
    EXPECT_TRUE(holds(log[1], "Invalid format")) << log[1];
    EXPECT_TRUE(holds(log[1], "Unable to execute @Execute command")) << log[1];
    EXPECT_TRUE(holds(log[2], "The block goes on.")) << log[2];
}

TEST_F(CompiledRun, AScriptThatDoesNotBeginWithTheProjectBlock) {
    int status = run_installer("@Display\r\nhello\r\n@EndDisplay\r\n", "Esc x\n");
    EXPECT_EQ(status, 1) << slurp(s.path("err.txt"));
    std::vector<std::string> log = shots();
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(holds(log[0], "@DEFINEPROJECT")) << log[0];
    EXPECT_TRUE(holds(log[0], "expected but not found")) << log[0];
}

} // namespace
