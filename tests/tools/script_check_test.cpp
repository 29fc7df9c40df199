// The check of a script before joining: the installer reads every line in its check mode and bindler
// reports each problem with the line of the publisher's file, all of them in one run.
#include "tools/tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace tooltest;

struct Checked {
    int status;
    std::string output;
};

class ScriptCheck : public ::testing::Test {
  protected:
    Scratch s;
    // Both sizes matter to the script lines below: @S 100 is too small for the 163 bytes of
    // README.TXT, while @S 6000 is enough for the 5000 bytes of MANUAL.TXT. A failed ASSERT here
    // keeps the test body from running without its library.
    void SetUp() override {
        write_text(s.path("README.TXT"), std::string(163, 'r'));
        write_text(s.path("MANUAL.TXT"), std::string(5000, 'm'));
        ASSERT_EQ(run(tool("redlib") + " create " + s.path("STARS.RED") + " " + s.path("README.TXT") + " " +
                      s.path("MANUAL.TXT"))
                      .status,
                  0);
    }
    // Writes the script as SETUP.SCR, replacing that of an earlier call, and runs bindler --check
    // on it. The libraries are file names separated by blanks; an empty string adds none, and then
    // the script is checked alone.
    Result check(const std::string& script, const std::string& libraries = "STARS.RED") {
        write_text(s.path("SETUP.SCR"), script);
        std::string command = tool("bindler") + " --check " + s.path("SETUP.SCR");
        std::istringstream names(libraries);
        for (std::string name; names >> name;) command += " " + s.path(name);
        return run(command);
    }
};

// Each broken line of the script and what the check says about it; the lines follow the project block
// in this order, so the first stands on line 7. Every branch is read, whatever its condition.
struct Broken {
    const char* line;
    const char* report; // after "SETUP.SCR:N: "
};
const Broken kBroken[] = {
    {"@Display", nullptr},
    {"@If (0)", nullptr},
    {"@Bogus", "\"@BOGUS\" was not expected"},
    {"@Else", nullptr},
    {"@Goto nowhere", "@Goto label \"nowhere\" not found"},
    {"@EndIf", nullptr},
    {"@EndDisplay", nullptr},
    {"@EndIf", "warning: @EndIf without an open @If is passed over"},
    {"@GetString @Nothing", "\"@NOTHING\" was not expected"},
    {"@EndString", nullptr},
    {"@DefineDisk", nullptr},
    {"@BeginLib STARS", nullptr},
    {"@F README.TXT @S 100", "README.TXT: @Size 100 is less than the 163 bytes the member installs"},
    {"@F STARS.BAT @S 200 @Out BIN\\*.*",
     "\"BIN\" was not expected (hint: the path follows @Out without a blank: @Out@!BIN\\*.* in the project "
     "directory, @Out\\BIN\\*.* from the drive's root)"},
    {"@F MISSING.DOC @S 10", "\"MISSING.DOC\" expected but not found in library STARS.RED"},
    {"@F *.TXT", nullptr},
    {"@F *.EXE",
     "warning: \"*.EXE\" matches no member of library STARS.RED; the installer passes the entry over"},
    {"@F MANUAL.TXT @S 6000", nullptr},
    {"@EndLib", nullptr},
    {"@EndDisk", nullptr},
    {"@If (1)", "@If is not closed by @EndIf"},
};

TEST_F(ScriptCheck, EveryProblemWithItsLineInOneRun) {
    std::string script = kCheckProject;
    for (const Broken& b : kBroken) script += std::string(b.line) + "\n";
    const Result r = check(script);
    EXPECT_EQ(r.status, 1) << r.output;
    // The project block fills six lines, so counting starts at 7 and has to change if that block
    // grows or shrinks.
    int line = 7, expected = 0;
    for (const Broken& b : kBroken) {
        if (b.report) {
            ++expected;
            // The newline at the end makes the report match to its last character, so extra words
            // after it fail too.
            const std::string wanted = "SETUP.SCR:" + std::to_string(line) + ": " + b.report + "\n";
            EXPECT_NE(r.output.find(wanted), std::string::npos) << "missing: " << wanted << r.output;
        }
        ++line;
    }
    // Nothing else: each problem once, no echo of a problem further on.
    size_t reported = 0;
    // Counts every line prefix in the output and compares it with the number of expected reports,
    // 9 for this table. Reports that are repeated or follow from an earlier problem would raise
    // the count.
    for (size_t at = r.output.find("SETUP.SCR:"); at != std::string::npos;
         at = r.output.find("SETUP.SCR:", at + 1))
        ++reported;
    EXPECT_EQ(reported, size_t(expected)) << r.output;
}

TEST_F(ScriptCheck, AnUnterminatedStringIsNamedWhereItOpens) {
    const Result r =
        check(std::string(kCheckProject) + "@Display\nfine\n@EndDisplay\n@Name = \"STARS\n@Display\nx\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.output.find("SETUP.SCR:10: \"Unterminated quoted string starting on line 10\" was not expected "
                      "(hint: a closing quote is missing: the string runs to the end of the script)"),
        std::string::npos)
        << r.output;
}

TEST_F(ScriptCheck, CleanScriptsPassAndJoin) {
    const std::string demo = std::string(PAKVERO_SOURCE_DIR) + "/demo/";
    ASSERT_EQ(run(tool("redlib") + " create " + s.path("DEMO.RED") + " " + demo + "product/README.TXT " +
                  demo + "product/STARS.BAT " + demo + "product/MANUAL.TXT")
                  .status,
              0);
    // Calls bindler directly instead of going through check, so that the demo script is read where
    // it lies, together with a library packed from the demo's own files.
    const Result demo_check = run(tool("bindler") + " --check " + demo + "SETUP.SCR " + s.path("DEMO.RED"));
    EXPECT_EQ(demo_check.status, 0) << demo_check.output;
    EXPECT_NE(demo_check.output.find("no problems found"), std::string::npos) << demo_check.output;

    // Without libraries only the script is checked; a question, a branch and a jump that a run would
    // take in one way only are all fine.
    const std::string script = std::string(kCheckProject) +
                               "@DefineVars\n@Integer @Tries\n@EndVars\n"
                               "@GetInteger @Tries\nHow many?\n@Default = 3\n@EndInteger\n"
                               "again:\n@If (@Tries < 3)\n@Goto again\n@ElseIf (1)\n@Tries = 4\n@EndIf\n"
                               "@DefineDisk\n@BeginLib OTHER\n@F ANY.TXT @S 1\n@EndLib\n@EndDisk\n";
    // The script names a library OTHER and a file ANY.TXT, but with no library given there is
    // nothing to look them up in, so it passes.
    const Result unlinked = check(script, "");
    EXPECT_EQ(unlinked.status, 0) << unlinked.output;

    write_text(s.path("SETUP.SCR"), script);
    const Result joined = run(tool("bindler") + " " + tool("pakvero") + " " + s.path("SETUP.SCR") + " " +
                              s.path("STARS.RED") + " " + s.path("SETUP.EXE"));
    // The library given is the one of every @BeginLib: ANY.TXT is not in it.
    EXPECT_EQ(joined.status, 1) << joined.output;
    EXPECT_NE(joined.output.find("SETUP.SCR:22: \"ANY.TXT\" expected but not found in library STARS.RED"),
              std::string::npos)
        << joined.output;
    // A failed check must stop the join before any output file exists.
    EXPECT_FALSE(std::filesystem::exists(s.path("SETUP.EXE")));
    // The same operands with --force: the problem is still there, but the join goes through with
    // status 0 and writes the file. The check above has shown that no earlier SETUP.EXE can stand
    // in for it.
    const Result forced = run(tool("bindler") + " --force " + tool("pakvero") + " " + s.path("SETUP.SCR") +
                              " " + s.path("STARS.RED") + " " + s.path("SETUP.EXE"));
    EXPECT_EQ(forced.status, 0) << forced.output;
    EXPECT_TRUE(std::filesystem::exists(s.path("SETUP.EXE")));
}

// Built-ins are read in each of their call forms, bare texts and letters included, and not run.
TEST_F(ScriptCheck, BuiltInsInEveryCallForm) {
    // An argument may follow after a blank or in parentheses, and a drive may be a bare letter or
    // @OUTDRIVE. Built-ins also appear inside an expression, inside display text and as statements
    // of their own, three places where they have to be read.
    const std::string clean =
        std::string(kCheckProject) +
        "@If (@EXISTS \"AUTOEXEC.BAT\" + @EXISTS(\"X\") + @DISKFREE C + "
        "@DISKSIZE(D) + @DISKFREE @OUTDRIVE + @STRLEN(\"abc\") + @CPU)\n"
        "@Display\n@GETENV \"PATH\" @GETENV(\"COMSPEC\") @SYSTEM \"exit 3\"\n@EndDisplay\n"
        "@EndIf\n@SYSTEM(\"exit 1\")\n@FLUSHKEYBOARD\n";
    const Result ok = check(clean, "");
    EXPECT_EQ(ok.status, 0) << ok.output;

    const Result bad = check(std::string(kCheckProject) + "@If (@DISKSIZE 1)\n@EndIf\n", "");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("SETUP.SCR:7: \"1 as an argument for @DISKSIZE\" was not expected"),
              std::string::npos)
        << bad.output;
}

TEST_F(ScriptCheck, LibrariesAreFoundByTheirBeginLibNames) {
    write_text(s.path("EXTRA.TXT"), "x");
    ASSERT_EQ(run(tool("redlib") + " create " + s.path("DISK2.RED") + " " + s.path("EXTRA.TXT")).status, 0);
    const std::string script = std::string(kCheckProject) +
                               "@DefineDisk\n@BeginLib STARS\n@F README.TXT\n@EndLib\n"
                               "@BeginLib DISK2\n@F EXTRA.TXT\n@F README.TXT\n@EndLib\n"
                               "@BeginLib DISK3\n@F EXTRA.TXT\n@EndLib\n@EndDisk\n";
    const Result r = check(script, "STARS.RED DISK2.RED");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("SETUP.SCR:13: \"README.TXT\" expected but not found in library DISK2.RED"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("SETUP.SCR:16: the library DISK3.RED is not among the libraries given"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("SETUP.SCR:9:"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("SETUP.SCR:12:"), std::string::npos) << r.output;
}

} // namespace
