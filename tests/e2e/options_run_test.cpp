// The installer's own options and the settings for unattended runs, through the real joined installer:
// why a failed run ended, outside the screen; answers recorded and replayed, strict answers; uninstall from a
// run record; the run record in the hour summer time skips, on a host path that is not UTF-8, and when it
// cannot be written.
#include "e2e/run_support.h"
#include "tools/tool_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tooltest;
using e2e::slurp;

const std::string kProject = "@DefineProject\n@Name = \"STARS\"\n@Version = \"1.0\"\n@OutDrive = C\n"
                             "@Subdir = \"\\\\STARS\"\n@EndProject\n";

struct Outcome {
    int status;
    std::string out, err;
};

class OptionsRun : public ::testing::Test {
  protected:
    Scratch s;
    void SetUp() override {
        for (const char* name : {"README.TXT", "MANUAL.TXT", "SOUND.TXT", "MUSIC.TXT"})
            write_text(s.path(name), std::string(name) + " of the product\r\n");
        ASSERT_EQ(run(tool("redlib") + " create " + s.path("STARS.RED") + " " + s.path("README.TXT") + " " +
                      s.path("MANUAL.TXT") + " " + s.path("SOUND.TXT") + " " + s.path("MUSIC.TXT"))
                      .status,
                  0);
        std::filesystem::create_directories(s.path("a"));
        std::filesystem::create_directories(s.path("c"));
    }
    void join(const std::string& script, const std::string& library = "STARS.RED") {
        write_text(s.path("SETUP.SCR"), script);
        const Result joined = run(tool("bindler") + " --force " + tool("pakvero") + " " +
                                  s.path("SETUP.SCR") + " " + s.path(library) + " " + s.path("a/SETUP.EXE"));
        ASSERT_EQ(joined.status, 0) << joined.output;
    }
    // Runs A:\SETUP.EXE with the arguments and further settings, the drives A: and C: of the scratch
    // folder; the record goes to log.jsonl. wrapper comes before the program on its command line.
    Outcome start(const std::string& args, const std::string& settings, const std::string& wrapper = "") {
        const std::string command = "cd '" + s.path("a") +
                                    "' && env -u PAKVERO_MACHINE -u PAKVERO_KEYS -u PAKVERO_ANSWERS "
                                    "PAKVERO_DRIVES='A=" +
                                    s.path("a") + ":removable,C=" + s.path(c_folder) + "' PAKVERO_LOG='" +
                                    s.path("log.jsonl") + "' " + settings + " " + wrapper +
                                    " timeout 60 ./SETUP.EXE " + args + " >'" + s.path("out.txt") + "' 2>'" +
                                    s.path("err.txt") + "' </dev/null";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(s.path("out.txt")), slurp(s.path("err.txt"))};
    }
    std::string record() { return slurp(s.path("log.jsonl")); }
    std::string c_folder = "c"; // the host folder of drive C: in the scratch folder
};

const std::string kInstall = kProject + "@DefineDisk\n@BeginLib STARS\n@F README.TXT\n@F MANUAL.TXT\n"
                                        "@F SOUND.TXT\n@F MUSIC.TXT\n@EndLib\n@EndDisk\n";

// The box stays as it was; the reason also goes to the standard error stream as one line, with the
// line of the script the check names, and into the record before its end.
TEST_F(OptionsRun, AFailedRunSaysWhyOutsideTheScreen) {
    struct Case {
        const char* body;
        const char* keys;
        const char* line;  // the last line on the standard error stream
        const char* error; // the record's error line
    } cases[] = {
        {"@DefineDisk\n@BeginLib STARS\n@Out BIN\n@EndLib\n@EndDisk\n", "Esc",
         "line 9: \"@OUT\" was not expected",
         "{\"event\":\"error\",\"message\":\"\\\"@OUT\\\" was not expected\",\"line\":9}"},
        {"@Display\nHello.\n@EndDisplay\n@Abort\n", "Enter Enter",
         "line 10: The script ended the installation with @Abort.",
         "{\"event\":\"error\",\"message\":\"The script ended the installation with @Abort.\",\"line\":10}"},
        // Found missing while installing: no line of the script is to blame.
        {"@DefineDisk\n@BeginLib STARS\n@F GONE.TXT\n@EndLib\n@EndDisk\n", "Esc Enter",
         "File expected but not found in library File: GONE.TXT Library : A:STARS.RED",
         "{\"event\":\"error\",\"message\":\"File expected but not found in library File: GONE.TXT Library : "
         "A:STARS.RED\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        join(kProject + c.body);
        const Outcome o = start("", std::string("PAKVERO_KEYS='") + c.keys + "'");
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err.substr(o.err.rfind('\n', o.err.size() - 2) + 1), std::string(c.line) + "\n") << o.err;
        const std::string log = record();
        EXPECT_NE(log.find(std::string(c.error) + "\n{\"event\":\"end\",\"status\":1}\n"), std::string::npos)
            << log;
    }
}

// A run that ends in order, or by the user's own Esc, leaves the standard error stream and the record
// without an error.
TEST_F(OptionsRun, NoFailureLineWithoutAFailure) {
    join(kProject + "@Display\nHello.\n@Pause\n@EndDisplay\n");
    for (const char* keys : {"Enter Enter", "Esc Enter"}) {
        SCOPED_TRACE(keys);
        const Outcome o = start("", std::string("PAKVERO_KEYS='") + keys + "'");
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(record().find("\"error\""), std::string::npos) << record();
    }
}

// A library date in the hour that summer time skips: the file gets the hour after, and so says the record.
TEST_F(OptionsRun, TheRecordStatesTheDateTheFileGot) {
    if (!std::filesystem::exists("/usr/share/zoneinfo/America/New_York")) {
        if (std::getenv("PAKVERO_REQUIRE_PEERS")) FAIL() << "tzdata is needed here";
        GTEST_SKIP() << "no time-zone data";
    }
    write_text(s.path("README.TXT"), "dated\r\n");
    ASSERT_EQ(run("TZ=UTC touch -d '1996-04-07 02:30:00' " + s.path("README.TXT") + " && TZ=UTC " +
                  tool("redlib") + " create " + s.path("DATED.RED") + " " + s.path("README.TXT"))
                  .status,
              0);
    join(kProject + "@DefineDisk\n@BeginLib DATED\n@F README.TXT\n@EndLib\n@EndDisk\n", "DATED.RED");
    ASSERT_EQ(start("", "TZ=America/New_York PAKVERO_KEYS='Enter'").status, 0) << slurp(s.path("err.txt"));
    struct stat st {};
    ASSERT_EQ(stat(s.path("c/STARS/README.TXT").c_str(), &st), 0);
    setenv("TZ", "America/New_York", 1);
    tzset();
    std::tm got{};
    localtime_r(&st.st_mtime, &got);
    unsetenv("TZ");
    tzset();
    EXPECT_EQ(got.tm_hour, 3);
    EXPECT_NE(record().find("\"date\":\"1996-04-07 03:30:00\""), std::string::npos) << record();
}

// A drive folder whose host name is not UTF-8: each stray byte is a \udcXX escape, so that every line
// stays JSON and the bytes can be told back.
TEST_F(OptionsRun, TheRecordStaysJsonOnAHostPathThatIsNotUtf8) {
    c_folder = "c\xff\xe9t\xc3\xa9";
    std::filesystem::create_directories(s.path(c_folder));
    join(kInstall);
    ASSERT_EQ(start("", "PAKVERO_KEYS='Enter'").status, 0) << slurp(s.path("err.txt"));
    const std::string log = record();
    EXPECT_NE(log.find("c\\udcff\\udce9t\xc3\xa9/STARS/README.TXT\""), std::string::npos) << log;
    // Every byte beyond ASCII is part of the one well-formed sequence there is, the e with its accent.
    size_t high = 0;
    for (unsigned char c : log) high += c >= 0x80;
    EXPECT_EQ(high, 2 * 5u) << log; // README, MANUAL, SOUND, MUSIC and the directory
}

// A record that cannot be written stops the run before anything is installed; one that fails during
// the run is said on the standard error stream and the run cannot end as a success.
TEST_F(OptionsRun, ARecordThatCannotBeWritten) {
    join(kInstall);
    struct Case {
        const char* log;
        const char* said;
    } refused[] = {
        {"/nonexistent/run.jsonl",
         "PAKVERO_LOG: cannot write the record /nonexistent/run.jsonl: No such file or directory"},
        {"/dev/full", "PAKVERO_LOG: cannot write the record /dev/full: No space left on device"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.log);
        const Outcome o = start("", std::string("PAKVERO_KEYS='Enter' PAKVERO_LOG=") + c.log);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, std::string(c.said) + "\n");
        EXPECT_FALSE(std::filesystem::exists(s.path("c/STARS")));
    }
    // A record held to 512 bytes breaks off after its third line, while the files go on arriving.
    write_text(s.path("limit.sh"), "trap '' XFSZ\nulimit -f 1\nexec \"$@\"\n");
    const Outcome cut = start("", "PAKVERO_KEYS='Enter'", "sh '" + s.path("limit.sh") + "'");
    EXPECT_EQ(cut.status, 1) << cut.err;
    EXPECT_NE(
        cut.err.find("PAKVERO_LOG: cannot write the record " + s.path("log.jsonl") + ": File too large"),
        std::string::npos)
        << cut.err;
    EXPECT_TRUE(std::filesystem::exists(s.path("c/STARS/MUSIC.TXT")));
}

const std::string kAsking = kProject +
                            "@DefineVars\n@QString @Who\n@EndVars\n"
                            "@GetOutDrive\nWhich drive?\n@EndOutDrive\n"
                            "@GetSubdir\nWhich directory?\n@Default = \"\\\\STARS\"\n@EndSubdir\n"
                            "@GetString @Who\nYour name?\n@EndString\n"
                            "@GetGroups\n@Checkbox\n@Set A = \"Program\"\n@Set B = \"Manual\"\n@EndGroups\n"
                            "@GetOption\n@Option 3 = \"Sound\"\n@Option 4 = \"Music\"\n@EndOption\n"
                            "@DefineDisk\n@BeginLib STARS\n@F README.TXT @Group A\n@F MANUAL.TXT @Group B\n"
                            "@F SOUND.TXT @Option 3\n@F MUSIC.TXT @Option 4\n@EndLib\n@EndDisk\n"
                            "@Finish\nThank you, @Who.\n@EndFinish\n";

// What a drive folder holds: each file's path and bytes.
std::map<std::string, std::string> tree(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        files[entry.path().string().substr(root.size())] =
            entry.is_directory() ? "(directory)" : slurp(entry.path().string());
    return files;
}

// Answers given by keys are written in the answers file's form; replayed, they install the same tree.
TEST_F(OptionsRun, RecordedAnswersReplayToTheSameTree) {
    join(kAsking);
    const Outcome keyed =
        start("", "PAKVERO_KEYS='Enter Enter \"Ada\" Enter Down Space Enter Down Enter Enter' "
                  "PAKVERO_RECORD='" +
                      s.path("answers.toml") + "'");
    ASSERT_EQ(keyed.status, 0) << keyed.err;
    const auto installed = tree(s.path("c"));
    EXPECT_EQ(installed.count("/STARS/MUSIC.TXT"), 1u);
    EXPECT_EQ(slurp(s.path("answers.toml")),
              "# Answers recorded by PAKVERO; replay them with PAKVERO_ANSWERS.\n"
              "drive = \"C\"\ngroups = [\"B\"]\noptions = [\"4\"]\nsubdir = \"\\\\STARS\"\n"
              "\n[input]\nWHO = \"Ada\"\n");

    std::filesystem::remove_all(s.path("c"));
    std::filesystem::create_directories(s.path("c"));
    const Outcome replayed = start("", "PAKVERO_ANSWERS='" + s.path("answers.toml") + "'");
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(tree(s.path("c")), installed);
}

// An item renamed in the script: its old name in the answers file is passed over, unless answers are
// strict, when the run stops before installing and names the answer, the question and its line.
TEST_F(OptionsRun, StrictAnswersRefuseAnItemNoQuestionOffers) {
    std::string script = kAsking;
    script.replace(script.find("\"Manual\""), 8, "\"Handbook\"");
    join(script);
    write_text(s.path("answers.toml"), "drive = \"C\"\nsubdir = \"\\\\STARS\"\ngroups = [\"Program\", "
                                       "\"Manual\"]\noptions = [\"Sound\"]\n[input]\nWHO = \"Ada\"\n");
    const std::string answers = "PAKVERO_ANSWERS='" + s.path("answers.toml") + "'";
    EXPECT_EQ(start("", answers).status, 0);
    EXPECT_TRUE(std::filesystem::exists(s.path("c/STARS/README.TXT")));
    std::filesystem::remove_all(s.path("c/STARS"));
    for (const std::string& strict : {std::string("--strict-answers"), std::string("")}) {
        SCOPED_TRACE(strict);
        const Outcome o = start(strict, answers + (strict.empty() ? " PAKVERO_STRICT_ANSWERS=1" : ""));
        EXPECT_EQ(o.status, 3);
        EXPECT_EQ(o.err.rfind("PAKVERO_ANSWERS: the answer \"Manual\" names no item offered for the question "
                              "groups (script line 24)\n",
                              0),
                  0u)
            << o.err;
        EXPECT_FALSE(std::filesystem::exists(s.path("c/STARS")));
    }
}

const std::string kWithStartup =
    kInstall + "@SetAutoexec\n@Overwrite\n@Path = \"C:\\\\STARS\"\n@EndAutoexec\n";

// Uninstall from the record through the same drives: a clean one leaves drive C: as it was before the
// installation, start-up file included; a file changed in between is kept and named; a dry run and a
// record of another drive map change nothing.
TEST_F(OptionsRun, UninstallUndoesWhatTheRecordSays) {
    write_text(s.path("c/AUTOEXEC.BAT"), "@ECHO OFF\r\nPATH C:\\DOS\r\n");
    join(kWithStartup);
    const auto before = tree(s.path("c"));
    ASSERT_EQ(start("", "PAKVERO_KEYS='Enter'").status, 0) << slurp(s.path("err.txt"));
    ASSERT_NE(tree(s.path("c")), before);
    std::filesystem::rename(s.path("log.jsonl"), s.path("install.jsonl"));
    const std::string undo = "--uninstall '" + s.path("install.jsonl") + "'";
    const auto installed = tree(s.path("c"));

    const Outcome dry = start(undo + " --dry-run", "");
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_NE(dry.out.find("would remove C:\\STARS\\MUSIC.TXT\n"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("would restore C:\\AUTOEXEC.BAT from C:\\AUTOEXEC.BAK\n"), std::string::npos);
    EXPECT_EQ(tree(s.path("c")), installed);

    // The same folders under other letters: refused, nothing touched.
    const std::string other =
        "PAKVERO_DRIVES='A=" + s.path("a") + ":removable,C=" + s.path("a") + ",D=" + s.path("c") + "'";
    const Outcome refused = start(undo, other);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("was written for another drive map"), std::string::npos) << refused.err;
    EXPECT_EQ(tree(s.path("c")), installed);

    const Outcome clean = start(undo, "");
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_EQ(tree(s.path("c")), before);
}

TEST_F(OptionsRun, UninstallKeepsAFileChangedSince) {
    join(kInstall);
    ASSERT_EQ(start("", "PAKVERO_KEYS='Enter'").status, 0);
    std::filesystem::rename(s.path("log.jsonl"), s.path("install.jsonl"));
    write_text(s.path("c/STARS/MANUAL.TXT"), "my own notes\r\n");
    const Outcome o = start("--uninstall '" + s.path("install.jsonl") + "'", "");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find("kept C:\\STARS\\MANUAL.TXT: changed since it was installed\n"), std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("kept C:\\STARS\\: not empty\n"), std::string::npos) << o.out;
    EXPECT_EQ(tree(s.path("c")), (std::map<std::string, std::string>{
                                     {"/STARS", "(directory)"}, {"/STARS/MANUAL.TXT", "my own notes\r\n"}}));
}

// Every entry of a drive folder with its bytes, modification time and permission bits.
std::map<std::string, std::string> exact_tree(const std::string& root) {
    std::map<std::string, std::string> all = tree(root);
    for (auto& [name, what] : all) {
        struct stat st {};
        lstat((root + name).c_str(), &st);
        what += " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
                std::to_string(st.st_mode);
    }
    return all;
}

// The given fields of each line of the record for the event, "key=value" joined by spaces.
std::multiset<std::string> events(const std::string& log, const std::string& event,
                                  const std::vector<std::string>& keys) {
    std::multiset<std::string> found;
    size_t start = 0;
    for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = log.substr(start, end - start);
        if (line.rfind("{\"event\":\"" + event + "\"", 0) != 0) continue;
        std::string got;
        for (const std::string& key : keys) {
            std::smatch m;
            const std::regex pattern("\"" + key + "\":(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}]*)");
            got += key + "=" + (std::regex_search(line, m, pattern) ? m[1].str() : "(none)") + " ";
        }
        found.insert(got);
    }
    return found;
}

// A dry run, asked for either way, runs the whole dialog and leaves every drive as it was to the byte,
// date and permission; the program is not started and reads as ended well. Its plan is what the real
// run then writes: the same files, sizes and directories, and the start-up file changed by the lines it
// shows. Its record is refused by an uninstall.
TEST_F(OptionsRun, ADryRunWritesNothingAndItsPlanIsWhatTheRealRunDoes) {
    write_text(s.path("c/AUTOEXEC.BAT"), "@ECHO OFF\r\nPATH C:\\DOS\r\n");
    std::filesystem::create_directories(s.path("c/STARS"));
    write_text(s.path("c/STARS/MANUAL.TXT"), "an older manual\r\n");
    write_text(s.path("c/COMMAND.COM"), "");
    write_text(s.path("c/MARK.COM"), "#!/bin/sh\necho started > '" + s.path("c/MARKED") + "'\nexit 7\n");
    join(kWithStartup + "@DefineVars\n@Integer @Got\n@EndVars\n@Got = @Spawn(\"C:\\\\MARK.COM\")\n");
    const auto before_c = exact_tree(s.path("c")), before_a = exact_tree(s.path("a"));
    const auto tree_before = tree(s.path("c"));
    std::string plan, planned;
    for (const char* asked : {"--dry-run", "PAKVERO_DRY_RUN=1"}) {
        SCOPED_TRACE(asked);
        const bool option = asked[0] == '-';
        // The trial's private folder goes where TMPDIR says, and is gone at the end.
        std::filesystem::create_directories(s.path("tmp"));
        const std::string settings = "PAKVERO_KEYS='Enter' TMPDIR='" + s.path("tmp") + "'";
        const Outcome dry = start(option ? asked : "", option ? settings : settings + " " + asked);
        EXPECT_TRUE(std::filesystem::is_empty(s.path("tmp")));
        EXPECT_EQ(dry.status, 0) << dry.err;
        EXPECT_EQ(exact_tree(s.path("c")), before_c);
        EXPECT_EQ(exact_tree(s.path("a")), before_a);
        EXPECT_NE(dry.out.find("  write C:\\STARS\\README.TXT (27 bytes, new)\n"), std::string::npos)
            << dry.out;
        EXPECT_NE(dry.out.find("  write C:\\STARS\\MANUAL.TXT (27 bytes, over the file there)\n"),
                  std::string::npos)
            << dry.out;
        EXPECT_NE(dry.out.find("  change C:\\AUTOEXEC.BAT, the old one kept as C:\\AUTOEXEC.BAK:\n"
                               "    -PATH C:\\DOS\n    +PATH C:\\DOS;C:\\STARS\n"),
                  std::string::npos)
            << dry.out;
        EXPECT_NE(dry.out.find("  start C:\\MARK.COM (not started: its exit code is taken as 0)\n"),
                  std::string::npos)
            << dry.out;
        plan = record();
        EXPECT_NE(plan.find("{\"event\":\"program\",\"command\":\"C:\\\\MARK.COM\",\"exit_code\":0,"
                            "\"started\":false}\n"),
                  std::string::npos)
            << plan;
        // Alike either way, but for the free space, which the host may change meanwhile.
        if (!planned.empty()) {
            EXPECT_EQ(events(plan, "plan_file", {"dos", "host", "size", "decision"}),
                      events(planned, "plan_file", {"dos", "host", "size", "decision"}));
        }
        planned = plan;
    }
    std::filesystem::rename(s.path("log.jsonl"), s.path("dry.jsonl"));
    const Outcome refused = start("--uninstall '" + s.path("dry.jsonl") + "'", "");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("is of a dry run, which installed nothing"), std::string::npos) << refused.err;
    EXPECT_EQ(exact_tree(s.path("c")), before_c);

    const Outcome real = start("", "PAKVERO_KEYS='Enter'");
    ASSERT_EQ(real.status, 0) << real.err;
    EXPECT_EQ(real.out, "");
    const std::string done = record();
    EXPECT_EQ(events(plan, "plan_file", {"dos", "host", "size"}),
              events(done, "file", {"dos", "host", "size"}));
    EXPECT_EQ(events(plan, "plan_directory", {"dos", "host"}), events(done, "directory", {"dos", "host"}));
    EXPECT_EQ(events(plan, "plan_file", {"dos", "decision"}),
              (std::multiset<std::string>{"dos=\"C:\\\\STARS\\\\MANUAL.TXT\" decision=\"overwrite\" ",
                                          "dos=\"C:\\\\STARS\\\\MUSIC.TXT\" decision=\"new\" ",
                                          "dos=\"C:\\\\STARS\\\\README.TXT\" decision=\"new\" ",
                                          "dos=\"C:\\\\STARS\\\\SOUND.TXT\" decision=\"new\" "}));
    // Each planned file is on the drive now with its planned size.
    const std::regex planned_file("\"event\":\"plan_file\",.*\"host\":\"([^\"]*)\",\"size\":([0-9]+)");
    int files = 0;
    for (auto it = std::sregex_iterator(plan.begin(), plan.end(), planned_file); it != std::sregex_iterator();
         ++it, ++files)
        EXPECT_EQ(std::filesystem::file_size((*it)[1].str()), std::stoull((*it)[2].str())) << (*it)[1];
    EXPECT_EQ(files, 4);
    EXPECT_EQ(slurp(s.path("c/AUTOEXEC.BAT")), "@ECHO OFF\r\nPATH C:\\DOS;C:\\STARS\r\n");
    EXPECT_EQ(slurp(s.path("c/MARKED")), "started\n");
    // The room the plan gave C: is what the drive's files grew by, less what the program wrote.
    const auto bytes_in = [](const std::map<std::string, std::string>& files) {
        size_t sum = 0;
        for (const auto& [name, bytes] : files)
            if (bytes != "(directory)") sum += bytes.size();
        return sum;
    };
    const size_t grown =
        bytes_in(tree(s.path("c"))) - bytes_in(tree_before) - std::string("started\n").size();
    EXPECT_NE(plan.find("{\"event\":\"plan_space\",\"drive\":\"C:\",\"needed\":" + std::to_string(grown)),
              std::string::npos)
        << plan;
}

// A drive without room for the product stops the dry run where it stops the real one, with the same
// message and status; the key script running out there passes the run's own way out by, yet the
// private folder goes and the plan says how far the run came.
TEST_F(OptionsRun, ADryRunFailsAsTheRealRunOnAFullDrive) {
    join(kInstall);
    std::filesystem::create_directories(s.path("tmp"));
    const std::string drives = "PAKVERO_KEYS='Enter' PAKVERO_DRIVES='A=" + s.path("a") +
                               ":removable,C=" + s.path("c") + ":free=30' TMPDIR='" + s.path("tmp") + "'";
    const Outcome dry = start("--dry-run", drives);
    EXPECT_TRUE(std::filesystem::is_empty(s.path("c")));
    EXPECT_TRUE(std::filesystem::is_empty(s.path("tmp")));
    EXPECT_NE(dry.out.find("  write C:\\STARS\\README.TXT (27 bytes, new)\n"), std::string::npos) << dry.out;
    const Outcome real = start("", drives);
    EXPECT_EQ(dry.status, real.status);
    EXPECT_EQ(dry.err, real.err);
    EXPECT_NE(real.err.find("Drive C: only has 0 bytes free"), std::string::npos) << real.err;
}

// A program that would take the installer's place is not started either: the run ends as if it had
// ended well, and the plan names it.
TEST_F(OptionsRun, ADryRunStartsNoProgramInTheInstallersPlace) {
    write_text(s.path("c/MARK.COM"), "#!/bin/sh\necho started > '" + s.path("c/MARKED") + "'\nexit 7\n");
    join(kInstall + "@Finish\nDone.\n@Execute(\"C:\\\\MARK.COM\")\n@EndFinish\n");
    const Outcome dry = start("--dry-run", "PAKVERO_KEYS='Enter'");
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_FALSE(std::filesystem::exists(s.path("c/MARKED")));
    EXPECT_FALSE(std::filesystem::exists(s.path("c/STARS")));
    EXPECT_NE(dry.out.find("  start C:\\MARK.COM in the installer's place (not started: its exit code is "
                           "taken as 0)\n"),
              std::string::npos)
        << dry.out;
    const Outcome real = start("", "PAKVERO_KEYS='Enter'");
    EXPECT_EQ(real.status, 7) << real.err;
    EXPECT_EQ(slurp(s.path("c/MARKED")), "started\n");
}

// A program that gives no exit code (-1 to the script) leaves the reason in the record.
TEST_F(OptionsRun, AProgramWithoutAnExitCodeSaysWhyInTheRecord) {
    write_text(s.path("c/KILLED.COM"), "#!/bin/sh\nkill -KILL $$\n");
    write_text(s.path("c/COMMAND.COM"), "");
    join(kProject + "@DefineVars\n@Integer @Got\n@EndVars\n@Got = @Spawn(\"C:\\\\KILLED.COM\")\n"
                    "@Got = @Spawn(\"C:\\\\KILLED.COM\")\n");
    ASSERT_EQ(start("", "PAKVERO_KEYS='Enter'").status, 0) << slurp(s.path("err.txt"));
    const std::string line = "{\"event\":\"program\",\"command\":\"C:\\\\KILLED.COM\",\"exit_code\":-1,"
                             "\"reason\":\"ended by the signal SIGKILL\"}\n";
    const std::string log = record();
    EXPECT_NE(log.find(line + line), std::string::npos) << log;
}

} // namespace
