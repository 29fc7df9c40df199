// The check against the installer itself: every valid form of the language checks clean, joins without
// --force and installs; every broken script is reported once, on its line, and refused.
#include "tools/tool_run.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>

namespace {

using namespace tooltest;

// The default disk block: one library, STARS, with one member. check_body appends it after the
// body, so it never shifts the line numbers that the expected reports name for the body.
const char* const kDisk = "@DefineDisk\n@BeginLib STARS\n@F README.TXT\n@EndLib\n@EndDisk\n";

// Steps shared by the table tests. check leaves the script in SETUP.SCR and join reads that same
// file, so a test must check, or write the file itself, before it joins. Nothing else passes
// between the two.
class CheckTables : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for each test, so each test has its own Scratch and
    // starts again from SetUp.
    Scratch s;
    // Builds the library STARS.RED that the scripts draw from. The ASSERT on its creation is
    // fatal, and GoogleTest skips the test body after a fatal failure here, so no case runs
    // against a library that was not made.
    void SetUp() override {
        write_text(s.path("README.TXT"), std::string(163, 'r'));
        write_text(s.path("MANUAL.TXT"), std::string(5000, 'm'));
        write_text(s.path("notes"), "notes\r\n");
        // A record named with a trailing period, as older tools wrote names without an extension.
        ASSERT_EQ(run(tool("redlib") + " create " + s.path("STARS.RED") + " " + s.path("README.TXT") + " " +
                      s.path("MANUAL.TXT") + " NOTES.=" + s.path("notes"))
                      .status,
                  0);
    }
    // Replaces any earlier SETUP.SCR. The exit status is 0 for a script that gets no more than
    // warnings and 1 for one that is refused, so a test that cares about warnings must also look
    // at reports().
    Result check(const std::string& script) {
        write_text(s.path("SETUP.SCR"), script);
        return run(tool("bindler") + " --check " + s.path("SETUP.SCR") + " " + s.path("STARS.RED"));
    }
    // The project block, the body, and a disk block when the body has none; checked.
    Result check_body(const char* body) {
        std::string script = std::string(kCheckProject) + body;
        // The search is for the exact spelling and looks anywhere in the body, inside an @If
        // branch too. A body that wrote the word in another case would get a second disk block,
        // and with it a second library.
        if (!std::strstr(body, "@DefineDisk")) script += kDisk;
        return check(script);
    }
    // Runs without --force, so the join's own check can still refuse the script. The caller picks
    // the output path, because the installer must lie on the scratch PC's C: in one test and must
    // not appear at all in another.
    Result join(const std::string& output) {
        return run(tool("bindler") + " " + tool("pakvero") + " " + s.path("SETUP.SCR") + " " +
                   s.path("STARS.RED") + " " + output);
    }
};

// The lines a check printed about the script, warnings included.
std::vector<std::string> reports(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    // A search by rfind that may only match at position 0 is a "starts with" test. Other output of
    // the tool is dropped here, which is why the tests print the whole output when they fail.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("SETUP.SCR:", 0) == 0) lines.push_back(line);
    return lines;
}

// One script that must pass. The strings are literals, so copying a row copies pointers that stay
// valid for the whole run.
struct Valid {
    const char* what;
    const char* body;      // after the project block
    // Compared as the whole list of reports: null means that not even a warning may be printed.
    const char* warning;   // the one warning printed, or null
    const char* drive;     // the answer to @GetOutDrive, and where the files land
    // The path starts with STARS when the file goes to the project directory, and with another
    // folder when the entry's @Out path starts at the drive's root, as DOCS/MANUAL.TXT does.
    const char* installed; // a file the installation makes, below the drive's folder
};

// CTest lists a case by what it shows, not by the bytes of its record.
void PrintTo(const Valid& c, std::ostream* os) {
    *os << c.what;
}

// All rows are installed with one answers file, written in the test below. A row that asks
// something new needs its answer there, and a row that picks a group or option must fit group A
// and option 1: that is why MANUAL.TXT is the file looked for in the groups row.
const Valid kValid[] = {
    {"built-ins in every call form",
     "@If (@EXISTS \"AUTOEXEC.BAT\" + @EXISTS(\"X\") + @DISKFREE C + @DISKSIZE(C) + @DISKFREE @OUTDRIVE + "
     "@STRLEN(\"abc\") + @CPU + @MIN(1, 2) + @StrToInt(\"5\"))\n@EndIf\n"
     "@Display\n@GETENV \"PATH\" @GETENV(\"COMSPEC\") @StrMid(\"abcdef\", 1, 2) @SYSTEMDATE @SYSTEMDATE()\n"
     "@EndDisplay\n@FlushKeyboard\n@FlushKeyboard()\n@SetEnv(\"STARS\", \"1\")\n@MoveCStr(1, 1, 7, \"x\")\n",
     nullptr, "C", "STARS/README.TXT"},
    {"branches, labels and jumps",
     "@DefineVars\n@Integer @Tries\n@EndVars\n@Tries = 1\nagain:\n@If (@Tries < 3)\n@Tries = (@Tries + 1)\n"
     "@Goto again\n@ElseIf (@Tries == 5)\n@Tries = 0\n@Else\n@If (1)\n@EndIf\n@EndIf\n",
     nullptr, "C", "STARS/README.TXT"},
    {"a drive the scratch PC lacks", "@OutDrive = A\n@OutDrive = C\n", nullptr, "C", "STARS/README.TXT"},
    {"a drive list with a drive suppressed", "@GetOutDrive\nWhere?\n@Suppress C\n@EndOutDrive\n", nullptr,
     "D", "STARS/README.TXT"},
    {"a member named with a trailing period", "@DefineDisk\n@BeginLib STARS\n@F NOTES\n@EndLib\n@EndDisk\n",
     nullptr, "C", "STARS/NOTES"},
    {"a wildcard that matches nothing",
     "@DefineDisk\n@BeginLib STARS\n@F *.EXE\n@F README.TXT\n@EndLib\n@EndDisk\n",
     "SETUP.SCR:9: warning: \"*.EXE\" matches no member of library STARS.RED; the installer passes the entry "
     "over",
     "C", "STARS/README.TXT"},
    {"a stray @EndIf", "@EndIf\n", "SETUP.SCR:7: warning: @EndIf without an open @If is passed over", "C",
     "STARS/README.TXT"},
    {"groups and options",
     "@GetGroups\nPick\n@Set A = \"Main files\"\n@Set B = \"Extras\"\n@EndGroups\n"
     "@GetOption\nPick\n@Option 1 = \"Manual\"\n@EndOption\n"
     "@DefineDisk\n@BeginLib STARS\n@F README.TXT @Group A\n@F MANUAL.TXT @Option 1\n@EndLib\n@EndDisk\n",
     nullptr, "C", "STARS/MANUAL.TXT"},
    {"questions for a text and a number",
     "@DefineVars\n@QString @Who\n@Integer @Copies\n@EndVars\n@GetString @Who\nName?\n@EndString\n"
     "@GetInteger @Copies\nHow many?\n@Default = 3\n@EndInteger\n",
     nullptr, "C", "STARS/README.TXT"},
    {"output paths after @Out",
     "@DefineDisk\n@BeginLib STARS\n@F README.TXT @Out@!BIN\\*.*\n@F MANUAL.TXT @Out\\DOCS\\*.*\n@EndLib\n"
     "@EndDisk\n",
     nullptr, "C", "DOCS/MANUAL.TXT"},
    {"libraries in the two branches of one @If",
     "@If (@CPU > 0)\n@DefineDisk\n@BeginLib STARS\n@F README.TXT\n@EndLib\n@EndDisk\n@Else\n"
     "@DefineDisk\n@BeginLib STARS\n@F MANUAL.TXT\n@EndLib\n@EndDisk\n@EndIf\n",
     nullptr, "C", "STARS/README.TXT"},
};

// Each case is a test of its own, so that CTest runs the slow joins and installs side by side.
std::string case_name(const char* what) {
    // GoogleTest accepts only letters, digits and underscores in a parameter's name, and the names
    // must differ. Other characters are dropped and the next letter is raised: "branches, labels
    // and jumps" gives BranchesLabelsAndJumps. Two texts that differ only in punctuation or
    // spacing would collide.
    std::string name;
    bool upper = true;
    for (const char* c = what; *c; ++c) {
        // The cast matters because isalnum and toupper are undefined for a negative char.
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

// WithParamInterface adds only GetParam. TestWithParam would bring in a second ::testing::Test
// base beside the one from CheckTables.
class ValidScripts : public CheckTables, public ::testing::WithParamInterface<Valid> {};

TEST_P(ValidScripts, CheckCleanJoinAndInstall) {
    const Valid& v = GetParam();
    const Result checked = check_body(v.body);
    EXPECT_EQ(checked.status, 0) << checked.output;
    const std::vector<std::string> printed = reports(checked.output);
    // Both arms build a vector, so a null warning is never turned into a std::string.
    EXPECT_EQ(printed, v.warning ? std::vector<std::string>{v.warning} : std::vector<std::string>{});

    const std::string root = s.path("pc");
    // Both drives exist in every case, since the row that suppresses C installs on D.
    for (const char* folder : {"c", "d"}) std::filesystem::create_directories(root + "/" + folder);
    const Result joined = join(root + "/c/SETUP.EXE");
    // Fatal, because without SETUP.EXE the later steps could only fail for the wrong reason.
    ASSERT_EQ(joined.status, 0) << joined.output;
    // The backslashes are escaped twice, for C++ and for TOML: the file holds "\\STARS" in quotes,
    // which reads as \STARS.
    write_text(root + "/answers.toml", std::string("drive = \"") + v.drive + "\"\n" +
                                           "subdir = \"\\\\STARS\"\ngroups = [\"A\"]\noptions = [1]\n"
                                           "[input]\nWHO = \"Ada\"\nCOPIES = 2\n");
    const Result installed =
        run("cd " + root + "/c && PAKVERO_DRIVES='A=:removable:nodisk,C=" + root + "/c,D=" + root +
            "/d' PAKVERO_ANSWERS=" + root + "/answers.toml PAKVERO_KEYS='' ./SETUP.EXE");
    EXPECT_EQ(installed.status, 0) << installed.output;
    // The drive letter in lower case is the host folder that stands for it: "D" looks in pc/d.
    const std::string folder = std::string(1, char(std::tolower(v.drive[0])));
    EXPECT_TRUE(std::filesystem::exists(root + "/" + folder + "/" + v.installed)) << v.installed;
}

INSTANTIATE_TEST_SUITE_P(CheckTables, ValidScripts, ::testing::ValuesIn(kValid),
                         [](const ::testing::TestParamInfo<Valid>& info) {
                             return case_name(info.param.what);
                         });

struct Broken {
    const char* what;
    const char* body;   // after the project block
    const char* report; // the one line the check prints
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Broken.
void PrintTo(const Broken& c, std::ostream* os) {
    *os << c.what;
}

#define STARS_DISK(files) "@DefineDisk\n@BeginLib STARS\n" files "@EndLib\n@EndDisk\n"

const Broken kBroken[] = {
    {"a text where a number goes", "@If (@StrToInt(5))\n@EndIf\n",
     "SETUP.SCR:7: \"Quoted string or @QString variable for argument 1 in @STRTOINT()\" expected but not "
     "found"},
    {"a text where the attribute goes", "@MoveCStr(1, 1, \"x\")\n",
     "SETUP.SCR:7: \"a == or != operator\" expected but not found"},
    {"an argument too few", "@Display\n@Min(1)\n@EndDisplay\n", "SETUP.SCR:8: \")\" was not expected"},
    {"two disks", STARS_DISK("@F README.TXT\n") STARS_DISK("@F MANUAL.TXT\n"),
     "SETUP.SCR:13: a second library: a self-extracting installer holds one library, and line 8 already "
     "opens "
     "it"},
    {"two libraries on one disk",
     "@DefineDisk\n@BeginLib STARS\n@F README.TXT\n@EndLib\n@BeginLib STARS\n@F "
     "MANUAL.TXT\n@EndLib\n@EndDisk\n",
     "SETUP.SCR:11: a second library: a self-extracting installer holds one library, and line 8 already "
     "opens "
     "it"},
    {"a description cut short", "@GetGroups\nPick\n@Set A = \"Main files\n@Set B = \"Extras\"\n@EndGroups\n",
     "SETUP.SCR:9: the description of @Set runs past its line end (hint: a closing quote is missing)"},
    {"a block left open", "@Display\nHello\n@GetSubdir\nWhere?\n@EndSubdir\n",
     "SETUP.SCR:7: @DISPLAY is not closed by @ENDDISPLAY"},
    {"a name cut short", "@Name = \"STARS\n@Display\nx\n@EndDisplay\n",
     "SETUP.SCR:7: \"Unterminated quoted string starting on line 7\" was not expected (hint: a closing quote "
     "is "
     "missing: the string runs to the end of the script)"},
    {"a comment never closed", "/* never closed\n@Display\nx\n@EndDisplay\n",
     "SETUP.SCR:7: a comment begins here and is never closed by */"},
    {"a condition over two lines", "@If (1 +\n)\n@EndIf\n", "SETUP.SCR:7: \")\" was not expected"},
    {"a condition that runs into @EndIf", "@If (1 ==\n@EndIf\n", "SETUP.SCR:7: \"@ENDIF\" was not expected"},
    {"a blank after @Out", STARS_DISK("@F README.TXT @Out BIN\\*.*\n"),
     "SETUP.SCR:9: \"BIN\" was not expected (hint: the path follows @Out without a blank: @Out@!BIN\\*.* in "
     "the "
     "project directory, @Out\\BIN\\*.* from the drive's root)"},
    {"a path run on from @Out", STARS_DISK("@F README.TXT @OutBIN\\*.*\n"),
     "SETUP.SCR:9: \"@OUTBIN\" was not expected (hint: a path that begins with a letter follows @Out after "
     "@!, as "
     "in @Out@!BIN\\*.*)"},
    {"a member the library lacks", STARS_DISK("@F MISSING.DOC\n"),
     "SETUP.SCR:9: \"MISSING.DOC\" expected but not found in library STARS.RED"},
    {"a jump to no label", "@Goto nowhere\n", "SETUP.SCR:7: @Goto label \"nowhere\" not found"},
};

class BrokenScripts : public CheckTables, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenScripts, AreReportedOnceOnTheirLine) {
    const Broken& b = GetParam();
    const Result checked = check_body(b.body);
    EXPECT_EQ(checked.status, 1) << checked.output;
    // Comparing the whole list also fails a case whose one mistake sets off further reports.
    EXPECT_EQ(reports(checked.output), std::vector<std::string>{b.report}) << checked.output;
    // A refused script is not joined (the join checks again, so once is enough).
    if (b.what != kBroken[0].what) return;
    // Only the first row gets this far. The test above compares pointers, not texts, which works
    // because the parameter is a copy of the row and still points to the same literal.
    EXPECT_EQ(join(s.path("SETUP.EXE")).status, 1);
    EXPECT_FALSE(std::filesystem::exists(s.path("SETUP.EXE")));
}

INSTANTIATE_TEST_SUITE_P(CheckTables, BrokenScripts, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<Broken>& info) {
                             return case_name(info.param.what);
                         });

// The file records of a run live in the installer's memory. The check's count is held against the
// installer itself on both sides of the limit: a script it lets through with a warning installs, one
// it refuses runs out of memory; wildcard entries count each member they match.
TEST_F(CheckTables, MoreFilesThanFitAreAnError) {
    // 2180 members are enough for the largest script that is installed below. The scripts with
    // 2400 entries are only checked, and without a library, so their missing members go unnoticed.
    const std::string folder = s.path("many");
    std::filesystem::create_directories(folder);
    for (int i = 1; i <= 2180; ++i) write_text(folder + "/F" + std::to_string(i) + ".TXT", "x");
    ASSERT_EQ(run(tool("redlib") + " create -s " + s.path("MANY.RED") + " " + folder).status, 0);
    auto many = [](int n) {
        std::string script = std::string(kCheckProject) + "@DefineDisk\n@BeginLib MANY\n";
        for (int i = 1; i <= n; ++i) script += "@F F" + std::to_string(i) + ".TXT\n";
        return script + "@EndLib\n@EndDisk\n";
    };
    // Joins with --force, so that a script the check refuses still becomes an installer that can
    // be run. C: is emptied first, or files left by an earlier installation could pass for those
    // of this one.
    auto install = [&](const std::string& script) {
        write_text(s.path("SETUP.SCR"), script);
        std::filesystem::remove_all(s.path("c"));
        std::filesystem::create_directories(s.path("c"));
        const Result joined =
            run(tool("bindler") + " --force " + tool("pakvero") + " " + s.path("SETUP.SCR") + " " +
                s.path("MANY.RED") + " " + s.path("c/SETUP.EXE"));
        // Not an ASSERT: GoogleTest's fatal checks return without a value, which a lambda that
        // returns a Result cannot do.
        EXPECT_EQ(joined.status, 0) << joined.output;
        return run("cd " + s.path("c") + " && PAKVERO_DRIVES='A=:removable:nodisk,C=" + s.path("c") +
                   "' PAKVERO_KEYS='Enter' ./SETUP.EXE"); // the key that the out-of-memory report waits for
    };

    write_text(s.path("SETUP.SCR"), many(2400));
    const Result over = run(tool("bindler") + " --check " + s.path("SETUP.SCR"));
    EXPECT_EQ(over.status, 1) << over.output;
    EXPECT_EQ(
        reports(over.output),
        std::vector<std::string>{"SETUP.SCR:2137: the installer would hold 2,400 files; about 2,100 fit in "
                                 "its memory"});

    // Files that groups choose between may not all be installed: past the limit only a warning.
    std::string chosen = many(2400);
    for (size_t at = chosen.find(".TXT\n"); at != std::string::npos; at = chosen.find(".TXT\n", at + 1))
        chosen.insert(at + 4, " @Group A");
    write_text(s.path("SETUP.SCR"), chosen);
    const Result maybe = run(tool("bindler") + " --check " + s.path("SETUP.SCR"));
    EXPECT_EQ(maybe.status, 0) << maybe.output;
    EXPECT_EQ(reports(maybe.output),
              std::vector<std::string>{"SETUP.SCR:2137: warning: the installer could, as "
                                       "the choices fall, hold 2,400 files; about 2,100 "
                                       "fit in its memory"});

    // Close below the limit: the check warns, on the last entry's line, yet passes the script, and
    // the installation must then really succeed.
    const std::string fits = many(2080);
    write_text(s.path("SETUP.SCR"), fits);
    const Result near = run(tool("bindler") + " --check " + s.path("SETUP.SCR") + " " + s.path("MANY.RED"));
    EXPECT_EQ(near.status, 0) << near.output;
    EXPECT_NE(near.output.find("SETUP.SCR:2088: warning: the installer would hold 2,080 files"),
              std::string::npos)
        << near.output;
    EXPECT_EQ(install(fits).status, 0);
    // The last entry of the script, so a run that stopped partway would be noticed.
    EXPECT_TRUE(std::filesystem::exists(s.path("c/STARS/F2080.TXT")));

    // Every one of the 2180 names is in MANY.RED, so the refusal comes from the count and not from
    // a missing member.
    const std::string too_many = many(2180);
    write_text(s.path("SETUP.SCR"), too_many);
    EXPECT_EQ(run(tool("bindler") + " --check " + s.path("SETUP.SCR") + " " + s.path("MANY.RED")).status, 1);
    const Result failed = install(too_many);
    EXPECT_EQ(failed.status, 1);
    // The exit status alone could come from another failure; the text shows that the run ended on
    // an allocation.
    EXPECT_NE(failed.output.find("FATAL ERROR:s_calloc:new_block"), std::string::npos) << failed.output;

    write_text(s.path("SETUP.SCR"),
               std::string(kCheckProject) + "@DefineDisk\n@BeginLib MANY\n@F F*.TXT\n@EndLib\n@EndDisk\n");
    const Result wild = run(tool("bindler") + " --check " + s.path("SETUP.SCR") + " " + s.path("MANY.RED"));
    EXPECT_EQ(wild.status, 1) << wild.output;
    EXPECT_EQ(
        reports(wild.output),
        std::vector<std::string>{"SETUP.SCR:9: the installer would hold 2,180 files; about 1,600 fit in "
                                 "its memory"});
}

} // namespace
