// The built program as a user starts it: the banner, and a machine profile it refuses.
#include "e2e/run_support.h"
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// The outcome of one run; screen_logged tells whether screen.log exists, which stands for the
// program having started its screen.
struct Result {
    int status;
    std::string out, err;
    bool screen_logged;
};

using e2e::slurp;

class Program : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/pakvero-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Runs the program in the scratch directory with the scripted front end and a screen log.
    Result run(const std::string& args, const std::string& env = "") {
        // The caller's env text comes after the fixed settings, so it can set PAKVERO_MACHINE
        // again after the -u or replace the keys. It passes through the shell, so values may need
        // their own quotes.
        std::string command = "cd '" + dir +
                              "' && env -u PAKVERO_MACHINE -u PAKVERO_DRIVES PAKVERO_KEYS=Esc " +
                              "PAKVERO_SCREEN=screen.log " + env + " '" PAKVERO_BINARY_DIR "/pakvero' " +
                              args + " >out.txt 2>err.txt </dev/null";
        int raw = std::system(command.c_str());
        // A run that did not exit normally gives -1, which no expected status equals. The log is
        // not deleted between runs, so within one test a run that should leave it must come after
        // those that should not.
        Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir + "/out.txt"), slurp(dir + "/err.txt"),
                 access((dir + "/screen.log").c_str(), F_OK) == 0};
        return r;
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; }
    std::string dir;
};

TEST_F(Program, BannerInEverySpellingLeavesTheScreenAlone) {
    for (const char* args : {"-v", "-V", "/v", "/V", "-v MONO -l", "/V extra"}) {
        SCOPED_TRACE(args);
        Result r = run(args);
        EXPECT_EQ(r.status, 0);
        // Searching backwards from position 0 can match only there, so this tests that the output
        // begins with the banner.
        EXPECT_EQ(r.out.rfind("PAKVERO Ver 3.30.05  ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("\n      $Revision: 1.19 $\n"), std::string::npos);
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(r.screen_logged);
    }
}

TEST_F(Program, HelpAndVersionLeaveTheScreenAlone) {
    Result help = run("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* named :
         {"-v, /v", "-l, /l", "MONO", "--dry-run", "--strict-answers", "--uninstall LOG", "--version",
          "PAKVERO_MACHINE", "PAKVERO_DRIVES", "PAKVERO_KEYS", "PAKVERO_SCREEN", "PAKVERO_ANSWERS",
          "PAKVERO_STRICT_ANSWERS", "PAKVERO_RECORD", "PAKVERO_LOG", "PAKVERO_DRY_RUN", "Exit status"})
        EXPECT_NE(help.out.find(named), std::string::npos) << named;
    EXPECT_FALSE(help.screen_logged);
    Result version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "PAKVERO 3.30.05\n");
    EXPECT_FALSE(version.screen_logged);
    // Anything else still starts the run, as any unknown argument does.
    Result other = run("--helpme");
    EXPECT_TRUE(other.screen_logged);
    EXPECT_EQ(other.out, "");
}

TEST_F(Program, MalformedProfileIsRefusedBeforeAnythingRuns) {
    // The bad value stands on the fourth line, counting the comment and the blank line, and the
    // message must name that line.
    write("pc.toml", "# a test PC\n\n[memory]\nfree_bytes = \"lots\"\n");
    Result r = run("", "PAKVERO_MACHINE=pc.toml");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("pc.toml:4:"), std::string::npos) << "the file and line: " << r.err;
    EXPECT_NE(r.err.find("free_bytes"), std::string::npos) << "the key: " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(r.screen_logged);

    // The same broken profile is still in the scratch directory; the banner has to be printed
    // without being stopped by it.
    Result banner = run("-v", "PAKVERO_MACHINE=pc.toml");
    EXPECT_EQ(banner.status, 0) << "the banner needs no machine";
    EXPECT_EQ(banner.out.rfind("PAKVERO Ver 3.30.05", 0), 0u);
}

TEST_F(Program, MalformedDriveMapIsRefusedToo) {
    // The inner quotes are for the shell. The folder must not exist, since that is what makes the
    // drive map unacceptable.
    Result r = run("", "PAKVERO_DRIVES='C=/no/such/dir/for/pakvero'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("PAKVERO_DRIVES"), std::string::npos) << r.err;
    EXPECT_FALSE(r.screen_logged);
}

} // namespace
