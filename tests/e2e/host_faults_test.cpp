// The host fails the installer from outside: its disk fills, or the process is asked to end. Either way
// no file the run or its record calls written is short on the host.
#include "../tools/tool_run.h"
#include "e2e/run_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A product of count stored files of size bytes each (random, so that nothing shrinks them), joined as
// a/SETUP.EXE in the scratch folder; every @S says 1 byte, so that the space check lets it start.
void make_product(tooltest::Scratch& s, int count, size_t size, size_t big = 0) {
    fs::create_directories(s.path("src"));
    fs::create_directories(s.path("a"));
    std::mt19937 random(7);
    std::string script =
        "@DefineProject @Name = \"Faults\" @Version = \"1.0\" @OutDrive = C @Subdir = \"APP\" "
        "@EndProject\r\n@DefineDisk @BeginLib LIB\r\n";
    std::string sources;
    auto add = [&](const std::string& name, size_t bytes) {
        std::string data(bytes, '\0');
        for (char& c : data) c = static_cast<char>(random());
        tooltest::write_text(s.path("src/" + name), data);
        script += "@F " + name + " @S 1\r\n";
        sources += " " + s.path("src/" + name);
    };
    for (int i = 0; i < count; ++i) add("F" + std::to_string(1000 + i) + ".DAT", size);
    if (big) add("BIG.DAT", big);
    script += "@EndLib @EndDisk\r\n";
    tooltest::write_text(s.path("SETUP.SCR"), script);
    tooltest::Result made =
        tooltest::run(tooltest::tool("redlib") + " create -s " + s.path("LIB.RED") + sources);
    ASSERT_EQ(made.status, 0) << made.output;
    tooltest::Result joined =
        tooltest::run(tooltest::tool("bindler") + " --force " + tooltest::tool("pakvero") + " " +
                      s.path("SETUP.SCR") + " " + s.path("LIB.RED") + " " + s.path("a/SETUP.EXE"));
    ASSERT_TRUE(fs::exists(s.path("a/SETUP.EXE"))) << joined.output;
}

// The record's "file" lines: host path and size.
std::vector<std::pair<std::string, uintmax_t>> recorded_files(const std::string& record) {
    std::vector<std::pair<std::string, uintmax_t>> files;
    std::istringstream lines(record);
    for (std::string line; std::getline(lines, line);) {
        // A line still being written, when the record is read during the run, is left for the next look.
        if (line.find("\"event\":\"file\"") == std::string::npos || line.back() != '}') continue;
        const size_t host = line.find("\"host\":\"") + 8, size = line.find("\"size\":") + 7;
        files.emplace_back(line.substr(host, line.find('"', host) - host), std::stoull(line.substr(size)));
    }
    return files;
}

void expect_whole(const std::string& record) {
    for (const auto& [host, size] : recorded_files(record)) {
        ASSERT_TRUE(fs::exists(host)) << host;
        EXPECT_EQ(fs::file_size(host), size) << host << " is recorded as written";
    }
}

std::string last_line(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    return text.substr(text.rfind('\n', end) + 1, end - text.rfind('\n', end));
}

// A small tmpfs mounted on a folder for as long as it lives.
struct SmallDisk {
    std::string dir;
    bool mounted = false;
    int error = 0;
    SmallDisk(const std::string& at, const char* size) : dir(at) {
        fs::create_directories(dir);
        mounted = mount("tmpfs", dir.c_str(), "tmpfs", 0, size) == 0;
        error = mounted ? 0 : errno;
    }
    ~SmallDisk() {
        if (mounted) umount2(dir.c_str(), MNT_DETACH);
    }
};

// A host disk that fills during the installation: the program meets it at the write of the file it
// belongs to, says so and ends with 1, as on a drive written directly; the files it calls written are
// whole.
TEST(HostFaults, AFullHostDiskIsReportedAtTheFileItCuts) {
    tooltest::Scratch s;
    make_product(s, 40, 30000, 300000);
    SmallDisk disk(s.path("c"), "size=1m");
    if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << std::strerror(disk.error);
    tooltest::write_text(s.path("c/FILLER"), std::string(600000, 'x'));
    const std::string command =
        "cd '" + s.path("a") +
        "' && env -u PAKVERO_MACHINE PAKVERO_LOG=../record.json PAKVERO_SCREEN=../screen.log "
        "PAKVERO_KEYS='a a Esc Esc' PAKVERO_DRIVES=A=.:removable,C=../c ./SETUP.EXE "
        ">/dev/null 2>&1 </dev/null";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_NE(e2e::slurp(s.path("screen.log")).find("Insufficient disk space"), std::string::npos);
    const std::string record = e2e::slurp(s.path("record.json"));
    EXPECT_LT(recorded_files(record).size(), 41u);
    expect_whole(record);
    EXPECT_EQ(last_line(record), "{\"event\":\"end\",\"status\":1}");
}

// SIGTERM, SIGHUP or SIGQUIT during a scripted run: the files already closed reach the disk whole, and
// the record ends saying the run was stopped.
TEST(HostFaults, AnEndingSignalLeavesWholeFilesAndSaysSo) {
    tooltest::Scratch s;
    make_product(s, 600, 16384);
    struct Case {
        int sig;
        size_t after; // "file" lines in the record before the signal
        const char* end;
    };
    const Case cases[] = {
        {SIGTERM, 5, "{\"event\":\"end\",\"status\":143,\"stopped\":\"SIGTERM\"}"},
        {SIGTERM, 200, "{\"event\":\"end\",\"status\":143,\"stopped\":\"SIGTERM\"}"},
        {SIGHUP, 50, "{\"event\":\"end\",\"status\":129,\"stopped\":\"SIGHUP\"}"},
        {SIGQUIT, 100, "{\"event\":\"end\",\"status\":131,\"stopped\":\"SIGQUIT\"}"},
    };
    for (const Case& c : cases) {
        fs::remove_all(s.path("c"));
        fs::create_directories(s.path("c"));
        const std::string record = s.path("record.json");
        fs::remove(record);
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0), dup2(null, 1), dup2(null, 2);
            if (chdir(s.path("a").c_str()) != 0) _exit(127);
            unsetenv("PAKVERO_MACHINE");
            setenv("PAKVERO_LOG", record.c_str(), 1);
            setenv("PAKVERO_KEYS", "", 1);
            setenv("PAKVERO_DRIVES", ("A=.:removable,C=" + s.path("c")).c_str(), 1);
            execl("./SETUP.EXE", "SETUP.EXE", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        for (int wait = 0; wait < 10000 && recorded_files(e2e::slurp(record)).size() < c.after; ++wait)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        kill(pid, c.sig);
        int raw = 0;
        waitpid(pid, &raw, 0);
        const std::string text = e2e::slurp(record);
        if (WIFEXITED(raw)) continue; // it had finished: nothing to stop
        EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == c.sig) << c.end;
        EXPECT_EQ(last_line(text), c.end);
        expect_whole(text);
    }
}

} // namespace
