// Programs started in the middle of a run with @Spawn and @System: real child programs (scripts on the
// virtual drive C:), the interpreter named by COMSPEC, the installer's memory written out meanwhile.
#include "../tools/tool_run.h"
#include "e2e/run_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <signal.h>
#include <unistd.h>

namespace {

using e2e::slurp;
using e2e::snapshots;

namespace fs = std::filesystem;

class LaunchRun : public ::testing::Test {
  protected:
    tooltest::Scratch s;
    std::string profile = "[dos]\nstart = \"C:\\\\\"\n";
    std::string drive_c = "[drives.C]\npath = \"c\"\nkind = \"fixed\"\n";

    void SetUp() override {
        fs::create_directories(s.path("c/TOOLS"));
        tooltest::write_text(s.path("c/COMMAND.COM"), "");
    }
    // A program on C: (a host script) that notes it ran in the scratch folder's log.
    void program(const std::string& name, const std::string& body) {
        tooltest::write_text(s.path("c/" + name), "#!/bin/sh\necho \"" + name + " $*\" >> '" +
                                                      s.path("log.txt") + "'\n" + body + "\n");
    }
    // Joins INSTALL.EXE: the script's statements after the project block, then a page that shows @RA,
    // @RB and @RC; and the machine profile.
    void join(const std::string& statements) {
        std::string script = e2e::results_script(
            "@Integer @RA = 99\r\n@Integer @RB = 99\r\n@Integer @RC = 99\r\n", statements, "@RA @RB @RC");
        tooltest::Result joined = e2e::join_script(s, script, "INSTALL.EXE");
        EXPECT_EQ(joined.status, 0) << joined.output;
        tooltest::write_text(s.path("pc.toml"), profile + "\n" + drive_c);
    }
    // Runs it with the scripted front end; the exit status.
    int run_script(const std::string& statements, const std::string& keys) {
        join(statements);
        return e2e::run_joined(s, "INSTALL.EXE", keys);
    }
    std::vector<std::string> shots() { return snapshots(slurp(s.path("screen.log"))); }
    bool shown(const std::string& text) {
        for (const std::string& shot : shots())
            if (shot.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(LaunchRun, ExitCodesOfTheChildren) {
    // The environment is the DOS one with the script's changes.
    program("EXIT0.EXE", "echo \"$GREETING|$COMSPEC\" >> '" + s.path("log.txt") + "'\nexit 0");
    program("TOOLS/EXIT3.EXE", "exit 3");
    // A batch that runs two programs gives the second one's code.
    program("ONE.COM", "exit 1");
    program("FOUR.COM", "exit 4");
    tooltest::write_text(s.path("c/TWO.BAT"), "ONE\r\nFOUR\r\nECHO done\r\n");
    profile += "environment = [\"COMSPEC=C:\\\\COMMAND.COM\", \"PATH=C:\\\\DOS;C:\\\\TOOLS\"]\n";
    int status = run_script("@SetEnv(\"greeting\", \"hello there\")\r\n@RA = @Spawn(\"EXIT0\")\r\n@RB = "
                            "@Spawn(\"exit3 /q 'a b'\", 1, 2, 3)\r\n"
                            "@RC = @System(\"TWO.BAT\")\r\n",
                            "x\n");
    EXPECT_EQ(status, 0) << slurp(s.path("err.txt"));
    EXPECT_TRUE(shown("Results 0 3 4")) << slurp(s.path("screen.log"));
    EXPECT_EQ(slurp(s.path("log.txt")),
              "EXIT0.EXE \nhello there|C:\\COMMAND.COM\nTOOLS/EXIT3.EXE /q 'a b'\nONE.COM \nFOUR.COM \n");
}

// @System followed by neither a string nor a list, or by a list without a command, runs nothing and
// keeps its last result; an empty command is the interpreter alone, at its prompt until EXIT, which
// ends no program.
TEST_F(LaunchRun, WhatStartsNoProgram) {
    program("EXIT3.EXE", "exit 3");
    EXPECT_EQ(run_script("@RA = @System(\"EXIT3\")\r\n@RB = @System\r\n@RB = @System()\r\n"
                         "@RC = @System(\"\")\r\n",
                         "\"exit\" Enter x\n"),
              0)
        << slurp(s.path("err.txt"));
    EXPECT_TRUE(shown("Results 3 3 -1")) << slurp(s.path("screen.log"));
}

TEST_F(LaunchRun, WithoutTheInterpreterNothingRuns) {
    program("EXIT0.EXE", "exit 0");
    struct Case {
        std::string environment;
        bool interpreter_file;
    };
    // COMSPEC naming a file that is not there; no COMSPEC and no C:\COMMAND.COM.
    const Case cases[] = {{"[\"COMSPEC=C:\\\\TOOLS\\\\CMD.COM\"]", true}, {"[\"PATH=C:\\\\\"]", false}};
    for (const Case& c : cases) {
        if (!c.interpreter_file) fs::remove(s.path("c/COMMAND.COM"));
        profile = "[dos]\nstart = \"C:\\\\\"\nenvironment = " + c.environment + "\n";
        EXPECT_EQ(run_script("@RA = @Spawn(\"EXIT0.EXE\")\r\n", "x\n"), 0) << slurp(s.path("err.txt"));
        EXPECT_TRUE(shown("Results -1 99 99")) << c.environment;
        EXPECT_FALSE(fs::exists(s.path("log.txt"))) << c.environment;
    }
}

const std::regex kMemoryFileName("(^|\n)[0-9A-F]{8}\n");

// The installer's memory goes to XMS, else EMS, else a memory file in the current directory of the
// first fixed disk, which is gone after the launch.
TEST_F(LaunchRun, TheMemoryGoesWhereTheMachineHasRoom) {
    program("LIST.EXE", "ls > '" + s.path("listing.txt") + "'");
    struct Case {
        std::string memory;
        bool file;
    };
    const Case cases[] = {
        {"", false},
        {"[xms]\npresent = false\n[ems]\npresent = true\ntotal_pages = 64\nfree_pages = 64\n", false},
        {"[xms]\nlargest_kb = 8\n[ems]\npresent = true\ntotal_pages = 64\nfree_pages = 1\n", true},
    };
    for (const Case& c : cases) {
        profile = "[dos]\nstart = \"C:\\\\TOOLS\"\n" + c.memory;
        EXPECT_EQ(run_script("@ChDir \"C:\\\\\"\r\n@RA = @Spawn(\"C:\\\\LIST.EXE\")\r\n", "x\n"), 0)
            << slurp(s.path("err.txt"));
        EXPECT_TRUE(shown("Results 0 99 99")) << c.memory;
        std::string listing = slurp(s.path("listing.txt"));
        EXPECT_EQ(std::regex_search(listing, kMemoryFileName), c.file) << c.memory << listing;
        for (const auto& entry : fs::directory_iterator(s.path("c")))
            EXPECT_FALSE(std::regex_match(entry.path().filename().string(), std::regex("[0-9A-F]{8}")))
                << entry.path();
    }
}

const char* const kNoSwapMemory = "[xms]\npresent = false\n";

TEST_F(LaunchRun, NoRoomForTheMemoryFile) {
    program("EXIT0.EXE", "exit 0");
    profile += kNoSwapMemory;
    drive_c += "free = 4096\n";
    EXPECT_EQ(run_script("@RA = @Spawn(\"EXIT0.EXE\")\r\n", "x\n"), 0) << slurp(s.path("err.txt"));
    EXPECT_TRUE(shown("Results -1 99 99"));
    EXPECT_FALSE(fs::exists(s.path("log.txt")));
}

// A child that deletes the memory file: the disk prompt until Esc, then the fatal report.
TEST_F(LaunchRun, AChildThatDeletesTheMemoryFile) {
    program("DELETE.EXE", "rm -f [0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]");
    profile += kNoSwapMemory;
    EXPECT_EQ(run_script("@RA = @Spawn(\"DELETE.EXE\")\r\n", "x Esc\n"), 2) << slurp(s.path("err.txt"));
    std::vector<std::string> log = shots();
    ASSERT_EQ(log.size(), 3u) << slurp(s.path("screen.log"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(log[i].find("Please insert the disk with the memory file in drive C:"), std::string::npos)
            << log[i];
        EXPECT_NE(log[i].find("Press ESCape to abort, or any other key to retry"), std::string::npos)
            << log[i];
    }
    EXPECT_NE(log[2].find("FATAL ERROR: The memory file is missing!"), std::string::npos) << log[2];
}

// The terminal front end on a pseudo-terminal of 80 x 25: what the installer wrote to it. Each time
// the output so far ends in a trigger's text, its keys are typed (once); the run ends when the installer
// does, or is killed after ten seconds.
struct Typing {
    std::string after, keys;
};
std::string run_on_terminal(const std::string& dir, std::vector<Typing> typing) {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(120);
        unsetenv("PAKVERO_KEYS");
        unsetenv("PAKVERO_SCREEN");
        unsetenv("PAKVERO_DRIVES");
        setenv("PAKVERO_MACHINE", "pc.toml", 1);
        setenv("TERM", "xterm", 1);
        execl("./INSTALL.EXE", "INSTALL.EXE", static_cast<char*>(nullptr));
        _exit(121);
    }
    std::string out;
    size_t typed = 0;
    for (int waited = 0; waited < 10000;) {
        struct pollfd p {
            master, POLLIN, 0
        };
        if (poll(&p, 1, 50) <= 0) {
            waited += 50;
        } else {
            char buffer[4096];
            ssize_t got = read(master, buffer, sizeof buffer);
            if (got <= 0) break;
            out.append(buffer, static_cast<size_t>(got));
        }
        if (typed < typing.size() && out.find(typing[typed].after) != std::string::npos) {
            ssize_t put = write(master, typing[typed].keys.data(), typing[typed].keys.size());
            (void)put;
            out += "<typed>";
            ++typed;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(master);
    return out;
}

// The child gets the terminal and clears it; the installer's screen comes back whole (its frame is
// drawn again), and the terminal's quit key ends a child that hangs and ignores it, or a batch file
// that loops.
TEST_F(LaunchRun, TheTerminalIsHandedOverAndTakenBack) {
    const std::string kTop = "\u2584\u2584\u2584\u2584";
    program("SHOW.EXE", "printf '\\033[2J\\033[HCHILD-WAS-HERE\\n'; sleep 0.2");
    join("@RA = @Spawn(\"SHOW.EXE\")\r\n");
    std::string out = run_on_terminal(s.dir, {{"Results", "x"}});
    size_t child = out.find("CHILD-WAS-HERE");
    ASSERT_NE(child, std::string::npos) << out;
    EXPECT_NE(out.find(kTop), std::string::npos);
    EXPECT_LT(out.find(kTop), child); // drawn before
    EXPECT_NE(out.find(kTop, child), std::string::npos) << out.substr(child);
    EXPECT_NE(out.find("Results", child), std::string::npos) << out.substr(child);
    EXPECT_NE(out.find("<typed>", child), std::string::npos); // the run went on to its last page

    program("HANG.EXE", "trap '' QUIT\necho HANGING\nsleep 30");
    join("@RA = @Spawn(\"HANG.EXE\")\r\n");
    out = run_on_terminal(s.dir, {{"HANGING", "\x1c"}, {"Results", "x"}});
    child = out.find("HANGING");
    ASSERT_NE(child, std::string::npos) << out;
    EXPECT_NE(out.find("Results", child), std::string::npos) << out.substr(child);
    EXPECT_NE(out.find("-1", child), std::string::npos) << out.substr(child);

    // A batch file's endless loop, where the terminal is read raw: the quit key comes as a key.
    tooltest::write_text(s.path("c/LOOP.BAT"), "@ECHO OFF\r\n:top\r\nGOTO top\r\n");
    join("@RA = @Spawn(\"LOOP.BAT\")\r\n");
    out = run_on_terminal(s.dir, {{"", "\x1c"}, {"Results -1", "x"}});
    EXPECT_NE(out.find("<typed>", out.find("Results -1")), std::string::npos) << out;
}

} // namespace
