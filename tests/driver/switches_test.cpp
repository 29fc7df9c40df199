/*
 * Checks how a command line becomes a Switches value, and which program paths count as complete.
 * The tables of arguments go through read(), which builds an argument array as main would get it,
 * calls read_switches and copies the words it points to; the path table calls
 * has_drive_and_directory directly.
 */
#include "driver/run.h"
#include "driver/switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Read {
    Switches switches;
    std::string video;     // a copy of the word, which points into the arguments; "(none)" for null
    std::string uninstall; // the same for the record to undo
    std::string line;      // the arguments as typed, for the trace
};

Read read(std::vector<std::string> args) {
    std::string line;
    for (const std::string& a : args) line += a + " ";
    args.insert(args.begin(), "C:\\PAKVERO.EXE");
    std::vector<char*> argv;
    // The pointers are taken only after the program path is inserted, because that insertion may
    // move the strings. The closing null is in argv but not in the count, which comes from args.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Switches s = read_switches(static_cast<int>(args.size()), argv.data());
    // The words are copied here because args dies on return. The pointers left in switches may
    // then dangle, so tests may compare them with null but must not read through them.
    return {s, s.video_word ? s.video_word : "(none)", s.uninstall ? s.uninstall : "(none)", line};
}

// A lone "-v" is both the version switch and the video word, while "-V MONO extra" sets version
// and leaves no video word. In "MONO -v" the switch comes second and has no effect.
TEST(Switches, OnlyTheFirstArgumentCountsAndALoneOneIsTheVideoWord) {
    struct Case {
        std::vector<std::string> args;
        bool version, low_memory;
        const char* video;
    } cases[] = {
        {{}, false, false, "(none)"},
        {{"-v"}, true, false, "-v"},
        {{"/V"}, true, false, "/V"},
        {{"-V", "MONO", "extra"}, true, false, "(none)"},
        {{"MONO", "-v"}, false, false, "(none)"},
        {{"-version"}, false, false, "-version"},
        {{"v"}, false, false, "v"},
        {{"-l"}, false, true, "-l"},
        {{"/L", "MONO"}, false, true, "(none)"},
        {{"MONO", "-l"}, false, false, "(none)"},
        {{"MONO"}, false, false, "MONO"},
        {{"-r"}, false, false, "-r"},
        {{"-x"}, false, false, "-x"},
    };
    for (const Case& c : cases) {
        Read r = read(c.args);
        SCOPED_TRACE(r.line);
        EXPECT_EQ(r.switches.version, c.version);
        EXPECT_EQ(r.switches.low_memory, c.low_memory);
        EXPECT_EQ(r.video, c.video);
    }
}

// Our own options are taken out first, wherever they stand; the rest is read as the DOS program read it.
TEST(Switches, OwnOptionsAreTakenOutBeforeTheSwitches) {
    struct Case {
        std::vector<std::string> args;
        bool dry_run, low_memory;
        const char* video;
        const char* uninstall;
        bool missing;
    } cases[] = {
        {{"--dry-run", "MONO"}, true, false, "MONO", "(none)", false},
        {{"MONO", "--dry-run"}, true, false, "MONO", "(none)", false},
        {{"--uninstall", "run.log", "-l"}, false, true, "-l", "run.log", false},
        {{"--uninstall=run.log"}, false, false, "(none)", "run.log", false},
        {{"--uninstall"}, false, false, "(none)", "(none)", true},
        {{"--dry-runs"}, false, false, "--dry-runs", "(none)", false},
    };
    for (const Case& c : cases) {
        Read r = read(c.args);
        SCOPED_TRACE(r.line);
        EXPECT_EQ(r.switches.dry_run, c.dry_run);
        EXPECT_EQ(r.switches.low_memory, c.low_memory);
        EXPECT_EQ(r.video, c.video);
        EXPECT_EQ(r.uninstall, c.uninstall);
        EXPECT_EQ(r.switches.missing != nullptr, c.missing);
    }
}

// A slash of either kind must follow the colon: "C:PAKVERO.EXE" has a drive but no directory, and
// "\GAMES\SETUP.EXE" a directory but no drive.
TEST(Switches, ProgramPathIsKeptOnlyWithDriveAndDirectory) {
    struct Case {
        const char* path;
        bool kept;
    } cases[] = {
        {"C:\\PAKVERO.EXE", true},
        {"D:\\GAMES\\SETUP.EXE", true},
        {"c:/setup.exe", true},
        {"C:PAKVERO.EXE", false},
        {"\\GAMES\\SETUP.EXE", false},
        {"SETUP.EXE", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(has_drive_and_directory(c.path), c.kept) << c.path;
}

} // namespace
