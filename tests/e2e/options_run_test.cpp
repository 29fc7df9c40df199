// The installer's own options and the settings for unattended runs, through the real joined installer:
// why a failed run ended, outside the screen.
#include "e2e/run_support.h"
#include "tools/tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
    void join(const std::string& script) {
        write_text(s.path("SETUP.SCR"), script);
        const Result joined =
            run(tool("bindler") + " --force " + tool("pakvero") + " " + s.path("SETUP.SCR") + " " +
                s.path("STARS.RED") + " " + s.path("a/SETUP.EXE"));
        ASSERT_EQ(joined.status, 0) << joined.output;
    }
    // Runs A:\SETUP.EXE with the arguments and further settings, the drives A: and C: of the scratch
    // folder; the record goes to log.jsonl.
    Outcome start(const std::string& args, const std::string& settings) {
        const std::string command = "cd '" + s.path("a") +
                                    "' && env -u PAKVERO_MACHINE -u PAKVERO_KEYS -u PAKVERO_ANSWERS "
                                    "PAKVERO_DRIVES='A=" +
                                    s.path("a") + ":removable,C=" + s.path("c") + "' PAKVERO_LOG='" +
                                    s.path("log.jsonl") + "' " + settings + " timeout 60 ./SETUP.EXE " +
                                    args + " >'" + s.path("out.txt") + "' 2>'" + s.path("err.txt") +
                                    "' </dev/null";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(s.path("out.txt")), slurp(s.path("err.txt"))};
    }
    std::string record() { return slurp(s.path("log.jsonl")); }
};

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

} // namespace
