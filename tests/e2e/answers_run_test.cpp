// An unattended installation answered by question (PAKVERO_ANSWERS): a multi-page script installs
// what the file chose, a question added to the script does not shift the other answers, a question
// the file leaves out stops the run naming it, and keys may answer what the file does not.
#include "e2e/run_support.h"
#include "tools/tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace tooltest;
using e2e::slurp;

// Each library file hangs on one choice, so the files found afterwards show which answers were
// used: groups A and B bring README.TXT and MANUAL.TXT, options 3 and 4 bring SOUND.TXT and
// MUSIC.TXT. The closing page repeats the name and the number of copies.
const std::string kScript = "@DefineProject\n@Name = \"STARS\"\n@Version = \"1.0\"\n@OutDrive = C\n"
                            "@Subdir = \"\\\\STARS\"\n@EndProject\n"
                            "@DefineVars\n@QString @Who\n@Integer @Copies\n@EndVars\n"
                            "@Display\nWelcome.\n@Pause\n@EndDisplay\n"
                            "@GetOutDrive\nWhich drive?\n@EndOutDrive\n"
                            "@GetSubdir\nWhich directory?\n@Default = \"\\\\STARS\"\n@EndSubdir\n"
                            "@GetString @Who\nYour name?\n@Default = \"nobody\"\n@EndString\n"
                            "@GetInteger @Copies\nHow many copies?\n@EndInteger\n"
                            "@GetGroups\n@Checkbox\n@Set A = \"Program\"\n@Set B = \"Manual\"\n@EndGroups\n"
                            "@GetOption\n@Option 3 = \"Sound\"\n@Option 4 = \"Music\"\n@EndOption\n"
                            "@DefineDisk\n@BeginLib STARS\n@F README.TXT @Group A\n@F MANUAL.TXT @Group B\n"
                            "@F SOUND.TXT @Option 3\n@F MUSIC.TXT @Option 4\n@EndLib\n@EndDisk\n"
                            "@Finish\nThank you, @Who, for @Copies copies.\n@Pause\n@EndFinish\n";

// The directory differs from the script's default \STARS, so files under GALAXY prove that the
// answer was taken. The [input] table must stay last and COPIES its last line: one test appends a
// key to the end, another cuts the text off from COPIES on.
const std::string kAnswers =
    "drive = \"C\"\nsubdir = \"\\\\GALAXY\"\ngroups = [\"B\"]\noptions = [\"Music\"]\n"
    "[input]\nWho = \"Ada\"\nCOPIES = 3\n";

class AnswersRun : public ::testing::Test {
  protected:
    Scratch s;
    void SetUp() override {
        for (const char* name : {"README.TXT", "MANUAL.TXT", "SOUND.TXT", "MUSIC.TXT"})
            write_text(s.path(name), name);
        // The library is built once for each test; install() joins it anew with the script it is
        // given.
        ASSERT_EQ(run(tool("redlib") + " create " + s.path("STARS.RED") + " " + s.path("README.TXT") + " " +
                      s.path("MANUAL.TXT") + " " + s.path("SOUND.TXT") + " " + s.path("MUSIC.TXT"))
                      .status,
                  0);
    }
    // Joins script and library into a/SETUP.EXE and runs it with A: and C: on two scratch folders.
    // An empty keys text leaves PAKVERO_KEYS unset, so that the answers file alone must carry the
    // run.
    Result install(const std::string& script, const std::string& answers, const std::string& keys = "") {
        // Both drives are emptied because a test may install more than once; files left by an
        // earlier run would otherwise pass for this run's.
        std::filesystem::remove_all(s.path("a"));
        std::filesystem::remove_all(s.path("c"));
        std::filesystem::create_directories(s.path("a"));
        std::filesystem::create_directories(s.path("c"));
        write_text(s.path("SETUP.SCR"), script);
        write_text(s.path("answers.toml"), answers);
        const Result joined = run(tool("bindler") + " " + tool("pakvero") + " " + s.path("SETUP.SCR") + " " +
                                  s.path("STARS.RED") + " " + s.path("a/SETUP.EXE"));
        // An ASSERT cannot be used in a function that returns a value, so a failed join is
        // recorded and the run is still tried.
        EXPECT_EQ(joined.status, 0) << joined.output;
        // Settings inherited from the developer's shell are dropped first, since a machine profile
        // or key script from there would change the run.
        std::string env = "env -u PAKVERO_MACHINE -u PAKVERO_KEYS PAKVERO_DRIVES='A=" + s.path("a") +
                          ":removable,C=" + s.path("c") + "' PAKVERO_ANSWERS='" + s.path("answers.toml") +
                          "' PAKVERO_SCREEN='" + s.path("screen.log") + "'";
        // The single quotes keep the double quotes inside a key script, as in "7", from being
        // eaten by the shell.
        if (!keys.empty()) env += " PAKVERO_KEYS='" + keys + "'";
        std::filesystem::remove(s.path("screen.log"));
        return run("cd '" + s.path("a") + "' && " + env + " ./SETUP.EXE </dev/null");
    }
    // Looks under the directory named in kAnswers, so it holds only for runs that are given that
    // subdir.
    bool installed(const std::string& name) { return std::filesystem::exists(s.path("c/GALAXY/" + name)); }
};

TEST_F(AnswersRun, TheFileAnswersAWholeInstallByQuestion) {
    const Result r = install(kScript, kAnswers);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(installed("README.TXT"));
    EXPECT_TRUE(installed("MANUAL.TXT"));
    EXPECT_FALSE(installed("SOUND.TXT"));
    EXPECT_TRUE(installed("MUSIC.TXT"));
    const std::string log = slurp(s.path("screen.log"));
    EXPECT_NE(log.find("Thank you, Ada, for 3 copies."), std::string::npos) << log;
    // The variable is logged as input.WHO although the script and the file both write Who; COPIES
    // in the file likewise answers @Copies.
    for (const char* shown :
         {"=== answered drive = C from PAKVERO_ANSWERS ===",
          "=== answered input.WHO = Ada from PAKVERO_ANSWERS ===",
          "=== answered groups = [B] from PAKVERO_ANSWERS ===", "=== pause passed (PAKVERO_ANSWERS) ==="})
        EXPECT_NE(log.find(shown), std::string::npos) << shown << "\n" << log;
    // The screen that the answer came to is logged with it.
    EXPECT_NE(log.find("Your name?"), std::string::npos);
}

// A question added to the script, with a different default: the other answers stay where they were;
// until the file answers the new one, the run stops and names it.
TEST_F(AnswersRun, AnAddedQuestionShiftsNothing) {
    std::string script = kScript;
    const std::string before = "@GetString @Who";
    // The question goes in ahead of the one for @Who, so answers matched by position would all
    // slip by one from there on. Its variable also needs a declaration, put in before @EndVars.
    script.insert(script.find(before),
                  "@GetString @Where\nWhere are you?\n@Default = \"home\"\n@EndString\n");
    script.insert(script.find("@EndVars"), "@QString @Where\n");
    const Result missing = install(script, kAnswers);
    EXPECT_EQ(missing.status, 3) << missing.output;
    EXPECT_NE(missing.output.find("PAKVERO_ANSWERS: no answer for the question input.WHERE (script line 26)"),
              std::string::npos)
        << missing.output;
    EXPECT_FALSE(installed("MANUAL.TXT"));

    // kAnswers ends inside [input], so the appended line becomes input.WHERE.
    const Result answered = install(script, kAnswers + "WHERE = \"Paris\"\n");
    ASSERT_EQ(answered.status, 0) << answered.output;
    EXPECT_TRUE(installed("MANUAL.TXT"));
    EXPECT_TRUE(installed("MUSIC.TXT"));
    EXPECT_NE(slurp(s.path("screen.log")).find("Thank you, Ada, for 3 copies."), std::string::npos);
}

// Keys answer what the file leaves out, here the closing pause and the number of copies.
TEST_F(AnswersRun, KeysAnswerWhatTheFileLeavesOut) {
    std::string answers = kAnswers;
    // With no length given, erase removes everything from COPIES to the end of the text.
    answers.erase(answers.find("COPIES = 3\n"));
    // Keys are used in order: the 7 and its Enter, for the copies, stand between the Enters for
    // the welcome pause before it and the closing pause after it.
    const Result r = install(kScript, answers, "Enter \"7\" Enter Enter");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(slurp(s.path("screen.log")).find("for 7 copies."), std::string::npos)
        << slurp(s.path("screen.log"));
}

TEST_F(AnswersRun, AWrongAnswersFileIsRefusedBeforeAnything) {
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"drive = \"CD\"\n", "answers file " /* path */},
        {"colour = \"blue\"\n", ":1: key colour: not a question the installer asks"},
        {"[yes_no]\noverwrite = 1\n", ":2: key yes_no.overwrite: expected true or false"},
        {"[yes_no]\nreboot = true\n", ":2: key yes_no.reboot: not a yes/no question the installer asks"},
        {"drive = \n", ":1: "},
        // Texts that break what the TOML parser takes for granted are refused as any other.
        {"groups = [\"B\",} \"Manual\"]\n", ":1: Error while parsing value"},
        {"[#yes_no]\n", ":1: Error while parsing key"},
    };
    for (const Case& c : cases) {
        const Result r = install(kScript, c.file);
        // Status 2 is a file refused at the start; a question met without an answer during the run
        // gives 3, as in the test above.
        EXPECT_EQ(r.status, 2) << c.file << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.file << r.output;
        // The absent directory shows that nothing was installed before the refusal.
        EXPECT_FALSE(std::filesystem::exists(s.path("c/GALAXY"))) << c.file;
    }
}

} // namespace
