// The built program installing a product: a library made by our library tool, joined with a script to
// the installer by our joining tool, run from a removable drive onto a fixed one.
#include "codec/crc.h"
#include "e2e/run_support.h"
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using e2e::slurp;

int shell(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string tool(const char* name) {
    return std::string(PAKVERO_BINARY_DIR) + "/" + name;
}

class InstallRun : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/pakvero-install-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(shell("mkdir -p '" + dir + "/a' '" + dir + "/c' '" + dir + "/src'"), 0);
        for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i % 37) + " of the manual\r\n";
        uint64_t seed = 0x9E3779B97F4A7C15ull;
        for (int i = 0; i < 30000; ++i) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            noise += static_cast<char>(seed >> 32);
        }
        std::ofstream(dir + "/src/MANUAL.TXT", std::ios::binary) << text;
        std::ofstream(dir + "/src/PROGRAM.EXE", std::ios::binary) << noise;
        ASSERT_EQ(shell("'" + tool("redlib") + "' create '" + dir + "/SETUP.RED' '" + dir +
                        "/src/MANUAL.TXT' '" + dir + "/src/PROGRAM.EXE' >/dev/null 2>&1"),
                  0);
    }
    void TearDown() override { shell("rm -rf '" + dir + "'"); }

    // Joins the script to the installer and runs the result from A:.
    int run(const std::string& script, const std::string& keys = "Enter Enter Enter Enter") {
        std::ofstream(dir + "/SETUP.SCR", std::ios::binary) << script;
        EXPECT_EQ(shell("'" + tool("bindler") + "' " + bind_options + " '" + tool("pakvero") + "' '" + dir +
                        "/SETUP.SCR' '" + dir + "/SETUP.RED' '" + dir + "/a/SETUP.EXE' >/dev/null 2>&1"),
                  0);
        chmod((dir + "/a/SETUP.EXE").c_str(), 0755);
        std::ofstream(dir + "/keys.txt") << keys << "\n";
        return shell("cd '" + dir + "/a' && env -u PAKVERO_MACHINE " + env + " PAKVERO_DRIVES='A=" + dir +
                     "/a:removable,C=" + dir + "/c' PAKVERO_KEYS=@'" + dir + "/keys.txt' PAKVERO_SCREEN='" +
                     dir + "/screen.log' timeout 60 ./SETUP.EXE >'" + dir + "/out.txt' 2>'" + dir +
                     "/err.txt' </dev/null");
    }
    std::string dir, text, noise;
    std::string env;          // further settings of the run
    std::string bind_options; // for the joining tool
};

// One line of the record: its fields as written (strings without their quotes, escapes undone).
std::map<std::string, std::string> record_fields(const std::string& line) {
    std::map<std::string, std::string> fields;
    size_t at = 0;
    while ((at = line.find('"', at)) != std::string::npos) {
        const size_t key_end = line.find('"', at + 1);
        if (key_end == std::string::npos || key_end + 1 >= line.size() || line[key_end + 1] != ':') break;
        const std::string key = line.substr(at + 1, key_end - at - 1);
        size_t v = key_end + 2;
        std::string value;
        if (line[v] == '"') {
            for (++v; v < line.size() && line[v] != '"'; ++v) {
                if (line[v] == '\\' && v + 1 < line.size()) ++v;
                value += line[v];
            }
            ++v;
        } else {
            while (v < line.size() && line[v] != ',' && line[v] != '}') value += line[v++];
        }
        fields[key] = value;
        at = v;
    }
    return fields;
}

std::vector<std::map<std::string, std::string>> read_record(const std::string& path) {
    std::vector<std::map<std::string, std::string>> events;
    std::istringstream lines(slurp(path));
    for (std::string line; std::getline(lines, line);) events.push_back(record_fields(line));
    return events;
}

// The host file's modification time as DOS keeps it, in the record's form.
std::string dos_time_of(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec / 2 * 2);
    return text;
}

const char* const kProject = "@DefineProject @Name = \"Demo\" @Version = \"1.0\" @OutDrive = C @Subdir = "
                             "\"demo\" @Verify @EndProject\r\n";

TEST_F(InstallRun, EveryDeclaredFileArrivesWhole) {
    const int status = run(std::string(kProject) + "@DefineDisk @BeginLib SETUP\r\n"
                                                   "@F MANUAL.TXT @S 80000\r\n@F PROGRAM.EXE @S 30000\r\n"
                                                   "@EndLib @EndDisk\r\n");
    EXPECT_EQ(status, 0) << slurp(dir + "/err.txt");
    EXPECT_TRUE(slurp(dir + "/c/DEMO/MANUAL.TXT") == text);
    EXPECT_TRUE(slurp(dir + "/c/DEMO/PROGRAM.EXE") == noise);
    const std::string log = slurp(dir + "/screen.log");
    for (const char* line : {" Decompressing: MANUAL.TXT", "     Verifying: C:\\DEMO\\MANUAL.TXT",
                             "       Reading: Library File --> PROGRAM.EXE", "        Making: DEMO"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

// A calling batch file or CI job tells a failed installation from a good one by the exit status; an end
// the user chose keeps the script's code.
TEST_F(InstallRun, AnInstallationThatCouldNotBeCompletedEndsWithAFailureStatus) {
    const std::string missing = std::string(kProject) + "@DefineDisk @BeginLib SETUP\r\n@F MANUAL.TXT\r\n"
                                                        "@F NOTHERE.TXT\r\n@EndLib @EndDisk\r\n";
    bind_options = "--force"; // the joining tool would refuse the script
    EXPECT_EQ(run(missing, "Esc Enter"), 1) << slurp(dir + "/err.txt");
    EXPECT_NE(slurp(dir + "/screen.log").find("File expected but not found in library"), std::string::npos);
    EXPECT_NE(slurp(dir + "/screen.log").find("Execution terminated."), std::string::npos);

    const std::string asked = std::string(kProject) + "@Display\r\nWelcome.\r\n@Pause\r\n@EndDisplay\r\n";
    EXPECT_EQ(run(asked, "Esc Enter"), 0) << "Esc at a question is the user's choice";
}

// Ctrl-Break reaches the terminate question wherever the run is: in the middle of a key wait, and in a
// script that loops for ever without one, at the top, in a page or in the closing block.
TEST_F(InstallRun, BreakReachesTheTerminateQuestionAtKeyWaitsAndInLoops) {
    const std::string project = std::string(kProject);
    const struct {
        const char* name;
        std::string script;
        const char* keys;
    } cases[] = {
        {"welcome page", project + "@Display\r\nWelcome.\r\n@Pause\r\n@EndDisplay\r\n", "Break y"},
        {"top level", project + "LOOP:\r\n@Goto LOOP\r\n", "Break y"},
        {"page", project + "@Display\r\nLOOP:\r\n@Goto LOOP\r\n@EndDisplay\r\n", "Break y"},
        {"closing block", project + "@Finish\r\nLOOP:\r\n@Goto LOOP\r\n@EndFinish\r\n", "Break y"},
        {"after a page", project + "@Display\r\nHi.\r\n@Pause\r\n@EndDisplay\r\nLOOP:\r\n@Goto LOOP\r\n",
         "Enter Break y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.script, c.keys), 0) << c.name << slurp(dir + "/err.txt");
        const std::string log = slurp(dir + "/screen.log");
        EXPECT_NE(log.find("Do you wish to terminate installation (Y/N)?"), std::string::npos) << c.name;
        std::remove((dir + "/screen.log").c_str());
    }
}

TEST_F(InstallRun, NoOverwriteLeavesAnInstalledFileAlone) {
    shell("mkdir -p '" + dir + "/c/DEMO'");
    std::ofstream(dir + "/c/DEMO/MANUAL.TXT") << "edited by the user";
    const int status =
        run(std::string(kProject) + "@DefineDisk @BeginLib SETUP\r\n"
                                    "@F MANUAL.TXT @S 80000 @NoOverwrite\r\n@F PROGRAM.EXE @S 30000\r\n"
                                    "@EndLib @EndDisk\r\n");
    EXPECT_EQ(status, 0) << slurp(dir + "/err.txt");
    EXPECT_EQ(slurp(dir + "/c/DEMO/MANUAL.TXT"), "edited by the user");
    EXPECT_TRUE(slurp(dir + "/c/DEMO/PROGRAM.EXE") == noise);
    EXPECT_NE(slurp(dir + "/screen.log").find("      Skipping: C:\\DEMO\\MANUAL.TXT"), std::string::npos);
}

// The record of a run lists what is on the drive afterwards: each file with its size, CRC and date,
// the directory made, the file an overwrite rule passed over, and how the run ended. Each run starts
// the record afresh.
TEST_F(InstallRun, TheRecordMatchesTheDrive) {
    const std::string record = dir + "/record.jsonl";
    env = "PAKVERO_LOG='" + record + "'";
    const std::string script = std::string(kProject) + "@DefineDisk @BeginLib SETUP\r\n"
                                                       "@F MANUAL.TXT @S 80000 @NoOverwrite\r\n"
                                                       "@F PROGRAM.EXE @S 30000\r\n@EndLib @EndDisk\r\n";
    ASSERT_EQ(run(script), 0) << slurp(dir + "/err.txt");
    auto events = read_record(record);
    ASSERT_GE(events.size(), 5u) << slurp(record);
    EXPECT_EQ(events.front()["event"], "start");
    EXPECT_EQ(events.front()["program"], "A:\\SETUP.EXE");
    EXPECT_EQ(events.back()["event"], "end");
    EXPECT_EQ(events.back()["status"], "0");
    std::map<std::string, std::map<std::string, std::string>> files;
    int directories = 0;
    for (auto& e : events) {
        if (e["event"] == "file") files[e["dos"]] = e;
        if (e["event"] == "directory") {
            ++directories;
            EXPECT_EQ(e["dos"], "C:\\DEMO");
            EXPECT_EQ(e["host"], dir + "/c/DEMO");
        }
    }
    EXPECT_EQ(directories, 1);
    ASSERT_EQ(files.size(), 2u) << slurp(record);
    for (auto& [dos, e] : files) {
        const std::string host = e["host"];
        EXPECT_EQ(host, dir + "/c/DEMO/" + dos.substr(std::string("C:\\DEMO\\").size())) << dos;
        const std::string bytes = slurp(host);
        EXPECT_EQ(e["size"], std::to_string(bytes.size())) << dos;
        char crc[8];
        std::snprintf(crc, sizeof crc, "%04X", crc16_update(kCrcStart, bytes.data(), bytes.size()));
        EXPECT_EQ(e["crc"], crc) << dos;
        EXPECT_EQ(e["date"], dos_time_of(host)) << dos;
    }

    // Again over the installed product: the file under @NoOverwrite is passed over, the record is new.
    std::ofstream(dir + "/c/DEMO/MANUAL.TXT") << "edited by the user";
    ASSERT_EQ(run(script), 0) << slurp(dir + "/err.txt");
    events = read_record(record);
    int starts = 0, skipped = 0, written = 0;
    for (auto& e : events) {
        starts += e["event"] == "start";
        written += e["event"] == "file";
        if (e["event"] == "skipped") {
            ++skipped;
            EXPECT_EQ(e["dos"], "C:\\DEMO\\MANUAL.TXT");
            EXPECT_EQ(e["reason"], "@NOOVERWRITE");
        }
    }
    EXPECT_EQ(starts, 1) << slurp(record);
    // The screen log, too, holds this run alone.
    const std::string screens = slurp(dir + "/screen.log");
    EXPECT_EQ(screens.find("=== exit ==="), screens.rfind("=== exit ===")) << screens;
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(slurp(dir + "/c/DEMO/MANUAL.TXT"), "edited by the user");
}

// A run that stops half-way leaves what it did, and why it ended: here the key script runs out in the
// closing block, after the files arrived.
TEST_F(InstallRun, TheRecordOfAnInterruptedRun) {
    const std::string record = dir + "/record.jsonl";
    env = "PAKVERO_LOG='" + record + "'";
    const int status = run(std::string(kProject) +
                           "@DefineDisk @BeginLib SETUP\r\n@F MANUAL.TXT @S 80000\r\n@EndLib @EndDisk\r\n"
                           "@Finish\r\nDone.\r\n@Pause @Pause @Pause @Pause @Pause @Pause\r\n@EndFinish\r\n");
    EXPECT_EQ(status, 3);
    const auto events = read_record(record);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[events.size() - 3].at("event"), "file");
    EXPECT_EQ(events[events.size() - 2].at("event"), "error");
    EXPECT_EQ(events[events.size() - 2].at("message"), "The key script has run out of keys.");
    EXPECT_EQ(events.back().at("event"), "end");
    EXPECT_EQ(events.back().at("status"), "3");
}

} // namespace
