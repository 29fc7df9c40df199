// The built program installing a product: a library made by our library tool, joined with a script to
// the installer by our joining tool, run from a removable drive onto a fixed one.
#include "e2e/run_support.h"
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using e2e::slurp;

int shell(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string tool(const char* name) {
    return std::string(PAKVERO_BINARY_DIR) + "/" + name;
}

class InstallRun : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/pakvero-install-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(shell("mkdir -p '" + dir + "/a' '" + dir + "/c' '" + dir + "/src'"), 0);
        for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i % 37) + " of the manual\r\n";
        uint64_t seed = 0x9E3779B97F4A7C15ull;
        for (int i = 0; i < 30000; ++i) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            noise += static_cast<char>(seed >> 32);
        }
        std::ofstream(dir + "/src/MANUAL.TXT", std::ios::binary) << text;
        std::ofstream(dir + "/src/PROGRAM.EXE", std::ios::binary) << noise;
        ASSERT_EQ(shell("'" + tool("redlib") + "' create '" + dir + "/SETUP.RED' '" + dir +
                        "/src/MANUAL.TXT' '" + dir + "/src/PROGRAM.EXE' >/dev/null 2>&1"),
                  0);
    }
    void TearDown() override { shell("rm -rf '" + dir + "'"); }

    // Joins the script to the installer and runs the result from A:.
    int run(const std::string& script) {
        std::ofstream(dir + "/SETUP.SCR", std::ios::binary) << script;
        EXPECT_EQ(shell("'" + tool("bindler") + "' '" + tool("pakvero") + "' '" + dir + "/SETUP.SCR' '" +
                        dir + "/SETUP.RED' '" + dir + "/a/SETUP.EXE' >/dev/null 2>&1"),
                  0);
        chmod((dir + "/a/SETUP.EXE").c_str(), 0755);
        std::ofstream(dir + "/keys.txt") << "Enter Enter Enter Enter\n";
        return shell("cd '" + dir + "/a' && env -u PAKVERO_MACHINE PAKVERO_DRIVES='A=" + dir +
                     "/a:removable,C=" + dir + "/c' PAKVERO_KEYS=@'" + dir + "/keys.txt' PAKVERO_SCREEN='" +
                     dir + "/screen.log' ./SETUP.EXE >'" + dir + "/out.txt' 2>'" + dir +
                     "/err.txt' </dev/null");
    }
    std::string dir, text, noise;
};

const char* const kProject = "@DefineProject @Name = \"Demo\" @Version = \"1.0\" @OutDrive = C @Subdir = "
                             "\"demo\" @Verify @EndProject\r\n";

TEST_F(InstallRun, EveryDeclaredFileArrivesWhole) {
    const int status = run(std::string(kProject) + "@DefineDisk @BeginLib SETUP\r\n"
                                                   "@F MANUAL.TXT @S 80000\r\n@F PROGRAM.EXE @S 30000\r\n"
                                                   "@EndLib @EndDisk\r\n");
    EXPECT_EQ(status, 0) << slurp(dir + "/err.txt");
    EXPECT_TRUE(slurp(dir + "/c/DEMO/MANUAL.TXT") == text);
    EXPECT_TRUE(slurp(dir + "/c/DEMO/PROGRAM.EXE") == noise);
    const std::string log = slurp(dir + "/screen.log");
    for (const char* line : {" Decompressing: MANUAL.TXT", "     Verifying: C:\\DEMO\\MANUAL.TXT",
                             "       Reading: Library File --> PROGRAM.EXE", "        Making: DEMO"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(InstallRun, NoOverwriteLeavesAnInstalledFileAlone) {
    shell("mkdir -p '" + dir + "/c/DEMO'");
    std::ofstream(dir + "/c/DEMO/MANUAL.TXT") << "edited by the user";
    const int status =
        run(std::string(kProject) + "@DefineDisk @BeginLib SETUP\r\n"
                                    "@F MANUAL.TXT @S 80000 @NoOverwrite\r\n@F PROGRAM.EXE @S 30000\r\n"
                                    "@EndLib @EndDisk\r\n");
    EXPECT_EQ(status, 0) << slurp(dir + "/err.txt");
    EXPECT_EQ(slurp(dir + "/c/DEMO/MANUAL.TXT"), "edited by the user");
    EXPECT_TRUE(slurp(dir + "/c/DEMO/PROGRAM.EXE") == noise);
    EXPECT_NE(slurp(dir + "/screen.log").find("      Skipping: C:\\DEMO\\MANUAL.TXT"), std::string::npos);
}

} // namespace
