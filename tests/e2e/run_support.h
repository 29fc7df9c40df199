// Support for the tests that run the built program: joining a script to it, running it unattended,
// reading what it left and cutting its screen log.
#pragma once

#include "tools/tool_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The screen log's snapshots, header line first: one per key wait and one at the end.
inline std::vector<std::string> snapshots(const std::string& log) {
    std::vector<std::string> shots;
    size_t at = 0;
    while ((at = log.find("=== ", at)) != std::string::npos) {
        size_t next = log.find("\n=== ", at + 1);
        shots.push_back(log.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return shots;
}

// A script of a small project: the variables declared, the statements, then a page that shows
// "Results " and the values shown (its last key wait).
inline std::string results_script(const std::string& variables, const std::string& statements,
                                  const std::string& shown) {
    return "@DefineProject\r\n@Name = \"Demo\"\r\n@Version = \"1.0\"\r\n@SubDir = \"\\\\DEMO\"\r\n"
           "@OutDrive = C\r\n@EndProject\r\n@DefineVars\r\n" +
           variables + "@EndVars\r\n" + statements + "\r\n@Display\r\nResults " + shown +
           "\r\n@Pause\r\n@EndDisplay\r\n";
}

// Writes the script as SETUP.DAT in the scratch folder and joins it, with a library holding one
// README.TXT, to the installer as exe (a path inside the folder); the joining tool's result.
inline tooltest::Result join_script(tooltest::Scratch& s, const std::string& script, const std::string& exe,
                                    const std::string& join_options = "") {
    tooltest::write_text(s.path("README.TXT"), "read me\r\n");
    tooltest::write_text(s.path("SETUP.DAT"), script);
    tooltest::Result made = tooltest::run(tooltest::tool("redlib") + " create " + s.path("SETUP.RED") + " " +
                                          s.path("README.TXT"));
    if (made.status != 0) return made;
    return tooltest::run(tooltest::tool("bindler") + " " + join_options + " " + tooltest::tool("pakvero") +
                         " " + s.path("SETUP.DAT") + " " + s.path("SETUP.RED") + " " + s.path(exe));
}

// Runs exe in the scratch folder on the PC of pc.toml there, keys from keys.txt, the screens logged to
// screen.log, output to out.txt and err.txt, with further settings ("PAKVERO_ANSWERS=a.toml"); the exit
// status, -1 when it did not exit.
inline int run_joined(tooltest::Scratch& s, const std::string& exe, const std::string& keys,
                      const std::string& settings = "") {
    tooltest::write_text(s.path("keys.txt"), keys);
    std::string command = "cd '" + s.dir +
                          "' && env -u PAKVERO_DRIVES PAKVERO_MACHINE=pc.toml PAKVERO_KEYS=@keys.txt "
                          "PAKVERO_SCREEN=screen.log " +
                          settings + " ./" + exe + " >out.txt 2>err.txt </dev/null";
    int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

} // namespace e2e
