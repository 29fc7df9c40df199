// The built program with the scripted front end: the key script, the screen log, Ctrl-Break.
#include "e2e/run_support.h"
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

struct Result {
    int status;
    std::string err, log;
};

using e2e::slurp;

using e2e::snapshots;

class ScriptedRun : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/pakvero-ui-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // With a profile, the run uses it (PAKVERO_MACHINE); otherwise the default PC.
    Result run(const std::string& keys, const std::string& args = "", const std::string& profile = "") {
        std::ofstream(dir + "/keys.txt") << keys;
        std::string machine;
        if (!profile.empty()) {
            std::ofstream(dir + "/pc.toml") << profile;
            machine = "PAKVERO_MACHINE=pc.toml ";
        }
        std::string command = "cd '" + dir + "' && env -u PAKVERO_MACHINE -u PAKVERO_DRIVES " + machine +
                              "PAKVERO_KEYS=@keys.txt " +
                              "PAKVERO_SCREEN=screen.log '" PAKVERO_BINARY_DIR "/pakvero' " + args +
                              " >out.txt 2>err.txt </dev/null";
        int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir + "/err.txt"), slurp(dir + "/screen.log")};
    }
    std::string dir;
};

const std::string kTop = [] {
    std::string s;
    for (int i = 0; i < 80; ++i) s += "\u2584";
    return s;
}();

} // namespace

TEST_F(ScriptedRun, UnknownKeyNameIsRefusedAtStart) {
    Result r = run("Enter\n  Down Entr Esc\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "keys.txt:2:8: unknown key \"Entr\"\n");
    EXPECT_EQ(access((dir + "/screen.log").c_str(), F_OK), -1) << "nothing is shown or logged";
}

TEST_F(ScriptedRun, TheLastScreenIsLoggedAtExit) {
    for (const char* args : {"", "MONO"}) {
        SCOPED_TRACE(args);
        std::remove((dir + "/screen.log").c_str());
        // The program was never joined: Esc at its message, any key at "Execution terminated.".
        Result r = run("Esc Enter", args);
        EXPECT_EQ(r.status, 1) << r.err;
        std::vector<std::string> shots = snapshots(r.log);
        ASSERT_FALSE(shots.empty()) << r.log;
        const std::string& last = shots.back();
        EXPECT_EQ(last.rfind("=== exit ===\n" + kTop + "\n\u2588", 0), 0u) << last;
        EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 26) << "a header and 25 rows";
    }
}

TEST_F(ScriptedRun, BreakAsksToTerminateAndEscEndsWithExecutionTerminated) {
    // D: answers the free-space call with registers no disk can have: the drive scan asks whether to
    // assume the space. Ctrl-Break typed there is seen in the middle of that wait: N to the terminate
    // question goes back to it, and Esc there ends the run as a failure, as N would.
    std::system(("mkdir -p '" + dir + "/c' '" + dir + "/d'").c_str());
    const std::string profile = "[drives.C]\npath = \"c\"\nkind = \"fixed\"\n"
                                "[drives.D]\npath = \"d\"\nkind = \"fixed\"\n"
                                "registers = { ax = 0, bx = 5, cx = 512, dx = 1 }\n";
    Result r = run("Break n y Esc Enter", "", profile);
    ASSERT_EQ(r.status, 1) << r.err;
    std::vector<std::string> shots = snapshots(r.log);
    auto shot_with = [&](size_t from, const char* text) {
        for (size_t i = from; i < shots.size(); ++i)
            if (shots[i].find(text) != std::string::npos) return i;
        return shots.size();
    };
    size_t assume = shot_with(0, "size could not be determined (Y/N)?");
    size_t asked = shot_with(assume, "Do you wish to terminate installation (Y/N)?");
    size_t terminated = shot_with(asked + 1, "Execution terminated.");
    ASSERT_LT(assume, shots.size()) << r.log;
    ASSERT_LT(asked, shots.size()) << r.log;
    ASSERT_LT(terminated, shots.size()) << r.log;
    EXPECT_NE(shots[terminated].find("Press any key to return to the operating system ..."),
              std::string::npos);
    EXPECT_EQ(shots.back().rfind("=== exit ===", 0), 0u);
}

TEST_F(ScriptedRun, AnExhaustedKeyScriptEndsWithStatusThreeAndTheScreen) {
    Result r = run("");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("=== the screen when the key script ran out ===\n" + kTop), std::string::npos)
        << r.err;
}
