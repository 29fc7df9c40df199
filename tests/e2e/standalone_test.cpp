// The installer as it travels inside a self-extracting file: it asks the end user's machine for the C
// library and the terminfo database only.
#include "tools/tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace tooltest;

const std::string kSetup = tool("pakvero-setup");

TEST(Standalone, NeedsOnlyTheCLibrary) {
    const Result r = run("ldd '" + kSetup + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    if (r.output.find("libasan") != std::string::npos) GTEST_SKIP() << "a sanitizer build links its run-time";
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        const bool c_library = line.find("linux-vdso") != std::string::npos ||
                               line.find("libc.so") != std::string::npos ||
                               line.find("ld-linux") != std::string::npos;
        EXPECT_TRUE(c_library) << "needs more than the C library: " << line;
    }
    EXPECT_EQ(run("file '" + kSetup + "'").output.find("with debug_info"), std::string::npos);
    // What every self-extracting file carries: stripped and without unused code, it stays under 2 MB.
    EXPECT_LT(std::filesystem::file_size(kSetup), 2u << 20);
}

// The demo joined to the stand-alone installer installs with no library path to find anything on.
TEST(Standalone, InstallsTheDemoWithAnEmptyLibraryPath) {
    Scratch s;
    const std::string demo = std::string(PAKVERO_SOURCE_DIR) + "/demo/";
    std::filesystem::create_directories(s.path("a"));
    std::filesystem::create_directories(s.path("c"));
    std::filesystem::create_directories(s.path("nolibs"));
    ASSERT_EQ(run(tool("redlib") + " create " + s.path("STARS.RED") + " " + demo + "product/README.TXT " +
                  demo + "product/STARS.BAT " + demo + "product/MANUAL.TXT")
                  .status,
              0);
    const Result joined = run(tool("bindler") + " " + kSetup + " " + demo + "SETUP.SCR " +
                              s.path("STARS.RED") + " " + s.path("a/SETUP.EXE"));
    ASSERT_EQ(joined.status, 0) << joined.output;
    const Result ran =
        run("cd '" + s.path("a") + "' && env -u PAKVERO_MACHINE LD_LIBRARY_PATH='" + s.path("nolibs") +
            "' PAKVERO_DRIVES='A=" + s.path("a") + ":removable,C=" + s.path("c") +
            "' PAKVERO_KEYS='Enter Enter Enter y Enter Enter Enter' ./SETUP.EXE </dev/null");
    EXPECT_EQ(ran.status, 0) << ran.output;
    EXPECT_EQ(std::filesystem::file_size(s.path("c/STARS/MANUAL.TXT")),
              std::filesystem::file_size(demo + "product/MANUAL.TXT"));
    EXPECT_TRUE(std::filesystem::exists(s.path("c/STARS/STARS.BAT")));
    std::ifstream autoexec(s.path("c/AUTOEXEC.BAT"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(autoexec), {}),
              "PATH=C:\\STARS\r\nSET STARS=C:\\STARS\r\n");
}

} // namespace
