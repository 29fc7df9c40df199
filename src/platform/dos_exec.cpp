#include "platform/dos_exec.h"

#include "platform/dos_state.h"
#include "platform/drive.h"
#include "platform/frontend.h"
#include "platform/machine.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Command {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string dir;
};

std::string name_of(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

bool prepare(const char* command, Command& c) {
    DosState& s = dos_state();
    Drive* drive = s.drives[s.current_drive].get();
    if (!drive || drive->profile().no_disk) return false;
    c.dir = drive->host_path(s.cwd[s.current_drive]);
    if (c.dir.empty()) return false;
    // The interpreter's own words, then the command as one argument.
    const std::string& interpreter = machine().command_interpreter;
    size_t start = 0;
    while (start < interpreter.size()) {
        size_t end = interpreter.find(' ', start);
        if (end == std::string::npos) end = interpreter.size();
        if (end > start) c.args.push_back(interpreter.substr(start, end - start));
        start = end + 1;
    }
    if (c.args.empty()) return false;
    c.args.push_back(command ? command : "");
    std::vector<std::string> dos;
    for (const auto& entry : s.environment)
        if (name_of(*entry) != "PATH") dos.push_back(*entry);
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e, name = name_of(entry);
        bool replaced = false;
        for (const std::string& d : dos) replaced = replaced || name_of(d) == name;
        if (!replaced) c.env.push_back(entry);
    }
    c.env.insert(c.env.end(), dos.begin(), dos.end());
    return true;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

uint16_t dos_exec(const char* command) {
    dos_enter();
    Command c;
    if (!prepare(command, c)) return kNoExitCode;
    std::vector<char*> argv = pointers(c.args), envp = pointers(c.env);
    std::fflush(stdout);
    std::fflush(stderr);
    frontend_suspend();
    // Ctrl-C at the terminal is the child's; the installer waits for it, as DOS did.
    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    pid_t pid = fork();
    if (pid == 0) {
        sigaction(SIGINT, &old_int, nullptr);
        sigaction(SIGQUIT, &old_quit, nullptr);
        if (chdir(c.dir.c_str()) == 0) execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    pid_t done = -1;
    if (pid > 0) do
            done = waitpid(pid, &status, 0);
        while (done < 0 && errno == EINTR);
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    frontend_resume();
    if (done < 0 || !WIFEXITED(status)) return kNoExitCode;
    return static_cast<uint16_t>(WEXITSTATUS(status));
}

void dos_exec_replace(const char* command) {
    dos_enter();
    Command c;
    if (!prepare(command, c)) return;
    std::vector<char*> argv = pointers(c.args), envp = pointers(c.env);
    std::fflush(stdout);
    std::fflush(stderr);
    if (chdir(c.dir.c_str()) != 0) return;
    execvpe(argv[0], argv.data(), envp.data());
}
