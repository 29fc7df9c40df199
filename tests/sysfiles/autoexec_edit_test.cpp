/*
 * Runs the AUTOEXEC.BAT editor on small start-up files and compares the resulting text, byte for
 * byte, and what the user is told. A Wish carries the changes asked for: PATH nodes, SET variables
 * and whole lines. Two tests are tables fed through run_cases, which sets up a new machine for
 * each row; the last one keeps a single wish and varies the mode and the terse flag to compare the
 * report lines.
 */
#include "sysfiles_fixture.h"

namespace systest {
namespace {

// run_cases compares this by content. An empty string means something else: a file that exists and
// holds nothing.
const char* const kNoFile = "<none>";
const std::string kChanged = "The AUTOEXEC.BAT file on drive C: has been created/modified.";
const std::string kUnchanged = "No changes need to be made to AUTOEXEC.BAT.";
const std::string kByHand = "No changes have been made to AUTOEXEC.BAT, but please";

struct Case {
    const char* what;
    std::string before; // kNoFile: there is none
    Wish wish;
    std::string after;
    std::string report; // the closing report's first line
};

Wish path(std::vector<std::string> nodes) {
    Wish w;
    w.path = std::move(nodes);
    return w;
}
Wish set(int kind, const char* name, const char* value) {
    Wish w;
    w.sets = {{kind, name, value}};
    return w;
}
Wish verbatim(std::vector<std::string> lines) {
    Wish w;
    w.verbatim = std::move(lines);
    return w;
}

// The rows depend on start() clearing away the files of the row before. Without that, the "no
// file" row would find the C:\TOOLS written by the "empty file" row and report no change. The edit
// returns -1 in every row, also when nothing was changed or the user has to do it by hand.
void run_cases(SysTest& t, const std::vector<Case>& cases) {
    for (const Case& k : cases) {
        t.start();
        if (k.before != kNoFile) t.host_file("c/AUTOEXEC.BAT", k.before);
        EXPECT_EQ(t.autoexec(k.wish), -1) << k.what;
        EXPECT_EQ(t.c_file("AUTOEXEC.BAT"), k.after) << k.what;
        std::vector<std::string> box = t.last_box();
        EXPECT_EQ(box.empty() ? "" : box[0], k.report) << k.what;
        EXPECT_FALSE(t.exists("AUTOEXEC.$$$")) << k.what;
    }
}

using AutoexecEdit = SysTest;

TEST_F(AutoexecEdit, TheRulesOfTheEditor) {
    // The 120 counts the value after "PATH ": 3 + 112 + 5. Adding ";C:\TOOLS\X" would bring it to
    // 131, so the editor leaves the line alone and asks for a change by hand.
    const std::string path120 = "PATH C:\\" + std::string(112, 'D') + ";C:\\E"; // 120 characters
    const std::string line300 = "ECHO " + std::string(295, 'x');
    // An existing PATH line is put in upper case while the node added to it keeps its own; a new
    // PATH line is in upper case throughout. SET names and values are compared without regard to
    // case, and a replaced line keeps its name as written but loses the blanks round the equals
    // sign. A whole line counts as present even if the file has it with a leading @ or in other
    // case. New lines go at the end.
    run_cases(*this,
              {
                  {"node added, line upper-cased", "path c:\\dos\r\n", path({"C:\\Tools"}),
                   "PATH C:\\DOS;C:\\Tools\r\n", kChanged},
                  {"node present", "PATH C:\\DOS\r\n", path({"C:\\DOS"}), "PATH C:\\DOS\r\n", kUnchanged},
                  {"no PATH line", "ECHO OFF\r\n", path({"c:\\bin", "D:\\TOOLS"}),
                   "ECHO OFF\r\nPATH=C:\\BIN;D:\\TOOLS\r\n", kChanged},
                  {"PATH too long", path120 + "\r\n", path({"C:\\TOOLS\\X"}), path120 + "\r\n", kByHand},
                  {"SET appended", "SET LIB=C:\\A\r\n", set(kTokSetAppend, "LIB", "C:\\B"),
                   "SET LIB=C:\\A;C:\\B\r\n", kChanged},
                  {"SET prepended", "SET LIB=C:\\A\r\n", set(kTokSetPrepend, "lib", "C:\\B"),
                   "SET LIB=C:\\B;C:\\A\r\n", kChanged},
                  {"SET piece present", "SET LIB=C:\\A\r\n", set(kTokSetAppend, "LIB", "c:\\a"),
                   "SET LIB=C:\\A\r\n", kUnchanged},
                  {"SET replaced", "set temp = C:\\TMP\r\n", set(kTokSetReplace, "TEMP", "C:\\TEMP"),
                   "set temp=C:\\TEMP\r\n", kChanged},
                  {"SET replace, same in other case", "SET TEMP=c:\\temp\r\n",
                   set(kTokSetReplace, "TEMP", "C:\\TEMP"), "SET TEMP=c:\\temp\r\n", kUnchanged},
                  {"SET new variable", "ECHO OFF\r\n", set(kTokSetAppend, "LIB", "C:\\A;C:\\B"),
                   "ECHO OFF\r\nSET LIB=C:\\A;C:\\B\r\n", kChanged},
                  {"verbatim present as @echo off", "@echo off\r\n", verbatim({"ECHO OFF"}), "@echo off\r\n",
                   kUnchanged},
                  {"verbatim added", "PATH C:\\DOS\r\n", verbatim({"@ECHO OFF", "CLS"}),
                   "PATH C:\\DOS\r\n@ECHO OFF\r\nCLS\r\n", kChanged},
                  {"300 characters copied whole", line300 + "\r\nPATH C:\\DOS\r\n", path({"C:\\X"}),
                   line300 + "\r\nPATH C:\\DOS;C:\\X\r\n", kChanged},
              });
    // The long line's box came before the closing report.
    std::vector<std::string> all = all_box_lines();
    EXPECT_NE(std::find(all.begin(), all.end(), "Line 1 has a string that is longer than the maximum"),
              all.end());
}

TEST_F(AutoexecEdit, FilesAsTheyAreFoundOnRealMachines) {
    const std::string tools = "C:\\TOOLS";
    // A file that is changed is written with CR LF throughout, and Ctrl-Z and all after it are
    // dropped; one that needs no change is not rewritten, so its bare line feed and open last line
    // stay. PATH must be the command word itself, and a node must match as a whole: C:\TOOLSET
    // does not count as C:\TOOLS. A semicolon already at the end is not doubled. In "\x1agarbage"
    // the escape ends at the g, which is no hex digit; a letter from a to f there would become
    // part of it.
    run_cases(
        *this,
        {
            {"CR LF kept", "ECHO OFF\r\nPATH C:\\DOS\r\n", path({tools}),
             "ECHO OFF\r\nPATH C:\\DOS;C:\\TOOLS\r\n", kChanged},
            {"line feeds only become CR LF", "ECHO OFF\nPATH C:\\DOS\n", path({tools}),
             "ECHO OFF\r\nPATH C:\\DOS;C:\\TOOLS\r\n", kChanged},
            {"last line without its end", "ECHO OFF\r\nPATH C:\\DOS", path({tools}),
             "ECHO OFF\r\nPATH C:\\DOS;C:\\TOOLS\r\n", kChanged},
            {"appended after a last line without its end", "ECHO OFF", path({tools}),
             "ECHO OFF\r\nPATH=C:\\TOOLS\r\n", kChanged},
            {"Ctrl-Z ends the file", "PATH C:\\DOS\r\n\x1a", path({tools}), "PATH C:\\DOS;C:\\TOOLS\r\n",
             kChanged},
            {"Ctrl-Z, then junk", "PATH C:\\DOS\r\n\x1agarbage\r\n", path({tools}),
             "PATH C:\\DOS;C:\\TOOLS\r\n", kChanged},
            {"PATH=", "PATH=C:\\DOS;\r\n", path({tools}), "PATH=C:\\DOS;C:\\TOOLS\r\n", kChanged},
            {"SET PATH=", "Set Path=C:\\DOS\r\n", path({tools}), "SET PATH=C:\\DOS;C:\\TOOLS\r\n", kChanged},
            {"bare PATH", "PATH\r\n", path({tools}), "PATH C:\\TOOLS\r\n", kChanged},
            {"@PATH", "  @ path c:\\dos \r\n", path({tools}), "  @ PATH C:\\DOS;C:\\TOOLS\r\n", kChanged},
            {"PATH in a remark is no PATH line", "REM set the PATH\r\n", path({tools}),
             "REM set the PATH\r\nPATH=C:\\TOOLS\r\n", kChanged},
            {"PATHS is no PATH line", "PATHS=1\r\n", path({tools}), "PATHS=1\r\nPATH=C:\\TOOLS\r\n",
             kChanged},
            {"a longer directory is not the node", "PATH C:\\TOOLSET\r\n", path({tools}),
             "PATH C:\\TOOLSET;C:\\TOOLS\r\n", kChanged},
            {"only the first PATH line", "PATH C:\\DOS\r\nPATH %PATH%;C:\\WIN\r\n", path({tools}),
             "PATH C:\\DOS;C:\\TOOLS\r\nPATH %PATH%;C:\\WIN\r\n", kChanged},
            {"blank lines kept", "ECHO OFF\r\n\r\n \t\r\nPATH C:\\DOS\r\n", path({tools}),
             "ECHO OFF\r\n\r\n \t\r\nPATH C:\\DOS;C:\\TOOLS\r\n", kChanged},
            {"empty file", "", path({tools}), "PATH=C:\\TOOLS\r\n", kChanged},
            {"no file", kNoFile, path({tools}), "PATH=C:\\TOOLS\r\n", kChanged},
            {"unchanged file keeps its own line ends", "PATH C:\\TOOLS\nECHO", path({tools}),
             "PATH C:\\TOOLS\nECHO", kUnchanged},
        });
    // This looks at the last row, where the file was already right: an edit with nothing to change
    // makes no backup.
    EXPECT_FALSE(exists("AUTOEXEC.BAK")); // no file was there to keep
}

TEST_F(AutoexecEdit, ReportLinesFollowTheModeAndTheVerboseFlag) {
    const std::string before = "PATH C:\\DOS\r\nSET LIB=C:\\A\r\n";
    Wish w = path({"C:\\TOOLS"});
    // LIB is in the file and TEMP is not, so one wish brings out both SET reports: a node added to
    // a variable, and a new variable even though a replacement was asked for.
    w.sets = {{kTokSetAppend, "LIB", "C:\\B"}, {kTokSetReplace, "TEMP", "C:\\TMP"}};
    w.verbatim = {"CLS"};
    struct Mode {
        uint16_t mode;
        bool terse;
        std::vector<std::string> rows;
    } modes[] = {
        {kTokOverwrite,
         false,
         {"The node \"C:\\TOOLS\" has been added to the existing PATH command",
          "The node \"C:\\B\" has been added to the \"LIB\" variable",
          "The new variable \"TEMP\" has been set to \"C:\\TMP\"", "The entire line \"CLS\" has been added"}},
        {kTokOverwrite, true, {}},
        {kTokScreenProto,
         true,
         {"\xb3The following changes need to be incorporated into: C:\\AUTOEXEC.BAT         \xb3", // framed
          "The node \"C:\\TOOLS\" should be added to the existing PATH command",
          "The node \"C:\\B\" should be added to the \"LIB\" variable",
          "The new variable \"TEMP\" should be set to \"C:\\TMP\"",
          "The entire line \"CLS\" should be added"}},
    };
    for (const Mode& m : modes) {
        start();
        host_file("c/AUTOEXEC.BAT", before);
        w.mode = m.mode;
        w.terse = m.terse;
        ASSERT_EQ(autoexec(w), -1);
        std::vector<std::string> rows = report_rows();
        // The closing report's box stands over the middle of the window.
        std::vector<std::string> reports;
        // Rows are picked by their wording, since others may be partly covered. The framed heading
        // has neither "has been" nor "should be" and needs a test of its own. A picked row holds
        // text, so the search for its first non-blank always succeeds.
        for (const std::string& r : rows)
            if (r.find("has been ") != std::string::npos || r.find("should be ") != std::string::npos ||
                r.find("incorporated") != std::string::npos)
                reports.push_back(r.substr(r.find_first_not_of(' ')));
        EXPECT_EQ(reports, m.rows) << m.mode << m.terse;
        // On the screen only, the report is the whole result, so it appears even with terse set
        // and the file stays as it was.
        if (m.mode == kTokScreenProto) {
            EXPECT_EQ(c_file("AUTOEXEC.BAT"), before);
            EXPECT_EQ(last_box(),
                      (std::vector<std::string>{"Press [Esc] to quit, any other key to continue ... "}));
        } else {
            EXPECT_EQ(c_file("AUTOEXEC.BAT"),
                      "PATH C:\\DOS;C:\\TOOLS\r\nSET LIB=C:\\A;C:\\B\r\nSET TEMP=C:\\TMP\r\nCLS\r\n");
        }
    }
}

} // namespace
} // namespace systest
