#include "platform/dos_exec.h"

#include "platform/dos_state.h"
#include "platform/drive.h"
#include "platform/drive_table.h"
#include "platform/frontend.h"
#include "platform/machine.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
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

// The host folder of the current directory and the environment; the arguments are the caller's.
bool prepare_place(Command& c) {
    DosState& s = dos_state();
    Drive* drive = s.drives[s.current_drive].get();
    if (!drive || drive->profile().no_disk) return false;
    c.dir = drive->host_path(s.cwd[s.current_drive]);
    if (c.dir.empty()) return false;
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

bool prepare(const char* command, Command& c) {
    if (!prepare_place(c)) return false;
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
    return true;
}

// What the host can start: an ELF file or a "#!" script.
bool is_host_program(const std::string& host) {
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char magic[4] = {};
    ssize_t got = read(fd, magic, sizeof magic);
    close(fd);
    if (got >= 2 && magic[0] == '#' && magic[1] == '!') return true;
    return got == 4 && std::memcmp(magic,
                                   "\x7f"
                                   "ELF",
                                   4) == 0;
}

// DOS has no execute permission: a program file gets the host's wherever it may be read.
bool make_runnable(const std::string& host) {
    if (access(host.c_str(), X_OK) == 0) return true;
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) return false;
    mode_t read_bits = st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
    return chmod(host.c_str(), (st.st_mode & 07777) | (read_bits >> 2)) == 0 &&
           access(host.c_str(), X_OK) == 0;
}

DosError exec_error(int error) {
    switch (error) {
    case ENOENT: return DosError::FileNotFound;
    case ENOTDIR: return DosError::PathNotFound;
    case ENOEXEC: return DosError::InvalidFormat;
    case ENOMEM:
    case E2BIG: return DosError::InsufficientMemory;
    default: return DosError::AccessDenied;
    }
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

DosError dos_exec_program(const char* program, const char* name, const char* arguments) {
    dos_enter();
    DosPath p;
    Drive* drive = nullptr;
    DosError e = drive_prepare(program, false, false, p, drive);
    if (e != DosError::None) return e;
    DriveEntry entry{};
    e = drive->find(p.path, entry);
    if (e != DosError::None) return dos_fail(e);
    if (entry.attr & (kAttrDirectory | kAttrVolume)) return dos_fail(DosError::AccessDenied);
    std::string host = drive->host_path(p.path);
    if (host.empty()) return dos_fail(DosError::FileNotFound);
    if (!is_host_program(host)) return dos_fail(DosError::InvalidFormat);
    if (!make_runnable(host)) return dos_fail(DosError::AccessDenied);
    Command c;
    if (!prepare_place(c)) return dos_fail(DosError::PathNotFound);
    c.args = {name ? name : "", arguments ? arguments : ""};
    std::vector<char*> argv = pointers(c.args), envp = pointers(c.env);
    std::fflush(stdout);
    std::fflush(stderr);
    // The installer goes on after a failure, in the host folder it had.
    int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int error = ENOTDIR;
    if (chdir(c.dir.c_str()) == 0) {
        execve(host.c_str(), argv.data(), envp.data());
        error = errno;
    }
    if (here >= 0) {
        if (fchdir(here) != 0) error = errno;
        close(here);
    }
    return dos_fail(exec_error(error));
}
