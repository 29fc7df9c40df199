/*
 * Runs the whole program through pakvero_main and checks its output, ending and memory. run_main
 * builds the argument list, clears state left by the last run, queues the keys that end the
 * program and collects standard output. The fixture resets the machine and the heap around each
 * test and notes the free memory, against which the tests look for leaks. Settings that a run
 * leaves in run_state are read after it has ended.
 */
#include "driver/run.h"
#include "platform/bios/heap.h"
#include "platform/bios/keyboard.h"
#include "platform/machine/machine.h"
#include "press/press.h"
#include "runtime/alloc.h"
#include "runtime/exit_capture.h"
#include "script/script_state.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

struct Outcome {
    Ending ending;
    std::string out;
};

// The test program is an executable that was never joined: the run says so, Esc leads to
// "Execution terminated." and any key ends it.
Outcome run_main(std::vector<std::string> args) {
    args.insert(args.begin(), "pakvero");
    // The pointers lead into the strings of args, so args must not change from here on. The
    // closing null is not counted in argc: {"-v"} gives argc 2 and three entries.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Outcome o;
    testing::internal::CaptureStdout();
    // Each run begins as a new process would: the state records of the last run are gone with the
    // blocks that the exit hooks released.
    press_forget();
    reset_script_state();
    o.ending = run_to_end([&] {
        // Old keys are dropped first, then both keys are queued ahead, as nobody can press them
        // while the run waits.
        bios_clear_keys();
        bios_push_key(0x011B);
        bios_push_key(0x1C0D);
        pakvero_main(static_cast<int>(args.size()), argv.data());
    });
    o.out = testing::internal::GetCapturedStdout();
    return o;
}

class Run : public ::testing::Test {
  protected:
    void SetUp() override {
        machine_reset();
        clear_exit_hooks();
        EMemFreeAll();
        // Measured last, when every block is free, so that it is the level a run without leaks
        // must return to.
        start_free = heap_free_bytes();
    }
    void TearDown() override {
        EMemFreeAll();
        press_forget();
        clear_exit_hooks();
        machine_reset();
    }
    size_t start_free = 0;
};

TEST_F(Run, VersionBannerInEverySpellingAndNothingElse) {
    // regex_match must cover the whole output, so one extra line fails the test. Lines that vary
    // with the build are matched by shape only.
    const std::regex banner(
        "PAKVERO Ver 3\\.30\\.05  [^\\n]+\\n"
        "([^\\n]+\\n){3}"
        "Version Created:   [A-Z][a-z]{2} [ 0-3][0-9] [0-9]{4}  [0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\n"
        "       Switches:\\n"
        "([A-Z_]+ )*\\n"
        "[^\\n]+\\n"
        "      \\$Workfile: [^$\\n]+ \\$\\n"
        "       \\$Archive: [^$\\n]+ \\$\\n"
        "      \\$Revision: 1\\.19 \\$\\n"
        "          \\$Date: 08 Apr 1995 09:57:00 \\$\\n"
        "       \\$Modtime: 08 Apr 1995 09:54:46 \\$\\n"
        "([^\\n]+\\n){2}");
    // The last row shows that words after the switch, even a video word, change nothing.
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"-v"}, {"-V"}, {"/v"}, {"/V"}, {"-v", "MONO", "more"}}) {
        SCOPED_TRACE(args[0] + " with " + std::to_string(args.size() - 1) + " more");
        Outcome o = run_main(args);
        EXPECT_TRUE(o.ending.ended);
        EXPECT_EQ(o.ending.status, 0);
        EXPECT_TRUE(std::regex_match(o.out, banner)) << o.out;
        EXPECT_EQ(o.ending.err, "");
        EXPECT_EQ(heap_free_bytes(), start_free) << "the banner allocates nothing";
    }
#ifdef NDEBUG
    // The line breaks in the pattern make NDEBUG the only word on the switches line.
    EXPECT_NE(run_main({"-v"}).out.find("\nNDEBUG \n"), std::string::npos);
#endif
}

TEST_F(Run, PlainRunLeavesWithTheExitCodeAndReleasesEverything) {
    // With the code at 0 the terminated run ends with status 1; a code set beforehand, such as the
    // 7 below, is the status it leaves with.
    set_exit_code(0);
    Outcome o = run_main({});
    EXPECT_TRUE(o.ending.ended);
    EXPECT_EQ(o.ending.status, 1) << o.ending.err;
    EXPECT_EQ(heap_free_bytes(), start_free) << "the exit hooks must release every tracked block";

    set_exit_code(7);
    EXPECT_EQ(run_main({"-l"}).ending.status, 7);
    // The exit code outlives run_main, as the 7 just did, and the next test expects status 1.
    set_exit_code(0);
}

// Position decides in this table. MONO counts only as the sole argument: with -l before or after
// it the attribute stays 0x1F. -l counts only in first place, so {"MONO", "-l"} sets neither.
TEST_F(Run, ALoneVideoWordChoosesTheScreenAndTheBannerAttribute) {
    struct Case {
        std::vector<std::string> args;
        uint8_t banner_attr;
        bool low_memory;
    } cases[] = {
        {{"MONO"}, 0x0F, false},
        {{"/mono"}, 0x0F, false},
        {{"-l", "MONO"}, 0x1F, true},
        {{"MONO", "-l"}, 0x1F, false},
        {{"-l"}, 0x1F, true},
        {{"-r"}, 0x1F, false},
        {{}, 0x1F, false},
    };
    for (const Case& c : cases) {
        // Names the row by its first argument and the count, which tells {"-l"} from {"-l",
        // "MONO"}.
        SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0] + " of " + std::to_string(c.args.size()));
        Outcome o = run_main(c.args);
        EXPECT_EQ(o.ending.status, 1) << o.ending.err;
        EXPECT_EQ(run_state.banner_attr, c.banner_attr);
        EXPECT_EQ(run_state.low_memory, c.low_memory);
    }
}

} // namespace
