// Starting host programs: the child's place, environment and descriptors, the wait, and the
// replacement of the process for a program that takes the installer's place.
#include "platform/shell/host_start.h"

#include "platform/dos/dos_state.h"
#include "platform/dos/exec_why.h"
#include "platform/dos/process.h"
#include "platform/drives/drive.h"
#include "platform/drives/write_behind.h"
#include "platform/front/frontend.h"
#include "platform/shell/emulator.h"
#include "platform/shell/host_tree.h"
#include "platform/shell/program_file.h"
#include "platform/shell/shell.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Place {
    std::vector<std::string> env;
    std::string dir;
};

std::string name_of(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// The host folder of the current directory and the environment.
bool prepare_place(Place& c) {
    DosState& s = dos_state();
    Drive* drive = s.drives[s.current_drive].get();
    if (!drive || drive->profile().no_disk) return false;
    if (!drive->profile().image_file.empty()) {
        image_program_refused("No command runs in " +
                                  std::string(1, static_cast<char>('A' + s.current_drive)) + ":" +
                                  s.cwd[s.current_drive],
                              drive->profile().image_file);
        return false;
    }
    write_behind_wait(); // the program sees every file written so far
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

volatile std::sig_atomic_t g_quit = 0;
struct sigaction g_old_quit {};
int g_watching = 0;

void on_quit(int) {
    g_quit = 1;
}

int64_t monotonic_ms() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits for the child; the quit key or the end of its time meanwhile ends it and what it started.
// Polled, so that a quit that comes between two looks is seen at the next one.
bool wait_for(pid_t pid, int& status, uint32_t limit_ms, bool& timed_out) {
    const int64_t deadline = monotonic_ms() + limit_ms;
    bool killed = false;
    timed_out = false;
    for (;;) {
        if (!killed && !g_quit && limit_ms) timed_out = monotonic_ms() >= deadline;
        if ((g_quit || timed_out) && !killed) {
            killed = true;
            kill_process_tree(pid);
        }
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return true;
        if (done < 0 && errno != EINTR) return false;
        struct timespec pause {
            0, 5 * 1000 * 1000
        };
        nanosleep(&pause, nullptr);
    }
}

} // namespace

bool host_quit_seen() {
    return g_quit != 0;
}

void host_quit_raise() {
    g_quit = 1;
}

void host_quit_watch(bool on) {
    if (on) {
        if (g_watching++ > 0) return;
        struct sigaction quit {};
        quit.sa_handler = on_quit; // no restart: the wait must see it
        g_quit = 0;
        sigaction(SIGQUIT, &quit, &g_old_quit);
    } else if (g_watching > 0 && --g_watching == 0) {
        sigaction(SIGQUIT, &g_old_quit, nullptr);
        g_quit = 0;
    }
}

uint16_t host_start(HostStart& start) {
    Place c;
    if (!start.dir.empty()) {
        write_behind_wait(); // the helper sees every file written so far
        c.dir = start.dir;
        c.env = start.env;
    } else if (!prepare_place(c)) {
        exec_note_why("the current directory has no host folder to run a program in");
        return kNoExitCode;
    }
    // A helper's end is the program's to tell, in its own words.
    auto note_why = [&start](const std::string& why) {
        if (start.dir.empty()) exec_note_why(why);
    };
    std::vector<std::string> args = start.args;
    std::vector<char*> argv = pointers(args), envp = pointers(c.env);
    // A failed start reaches the installer through this pipe; a started program closes it unseen.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        note_why(std::string("the program could not be started: ") + std::strerror(errno));
        return kNoExitCode;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    host_quit_watch(true);
    if (!start.terminal_given) frontend_suspend();
    // Ctrl-C at the terminal is the child's; the installer waits for it, as DOS did.
    struct sigaction ignore {
    }, old_int{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_int);
    pid_t pid = fork();
    if (pid == 0) {
        sigaction(SIGINT, &old_int, nullptr);
        signal(SIGQUIT, SIG_DFL);
        close(report[0]);
        int error = ENOTDIR;
        bool placed = (start.input < 0 || dup2(start.input, 0) == 0) &&
                      (start.output < 0 || dup2(start.output, 1) == 1) &&
                      (start.errors < 0 || dup2(start.errors, 2) == 2);
        if (!placed)
            error = errno;
        else if (chdir(c.dir.c_str()) == 0) {
            execvpe(start.file.c_str(), argv.data(), envp.data());
            error = errno;
        }
        ssize_t ignored = write(report[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    int status = 0, error = 0;
    bool waited = false, started = false;
    if (pid > 0) {
        ssize_t got = 0;
        do got = read(report[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        started = got == 0;
        waited = wait_for(pid, status, start.time_limit_ms, start.timed_out);
    }
    close(report[0]);
    sigaction(SIGINT, &old_int, nullptr);
    if (!start.terminal_given) frontend_resume();
    host_quit_watch(false);
    if (!started) dos_fail(exec_error(error));
    if (!started) note_why(start.file + " could not be started: " + std::strerror(error ? error : errno));
    if (started && !waited) note_why("the program could not be waited for");
    if (!started || !waited) return kNoExitCode;
    // A child ended by a signal or the quit key ended as one broken off by Ctrl-C does on DOS.
    dos_state().return_code = WIFEXITED(status) ? static_cast<uint16_t>(WEXITSTATUS(status) & 0xFF) : 0x0100;
    start.interrupted = WIFSIGNALED(status) && WTERMSIG(status) == SIGINT;
    if (!WIFEXITED(status)) {
        const char* name = sigabbrev_np(WTERMSIG(status));
        note_why(g_quit ? std::string("ended by the quit key (Ctrl-\\)")
                        : "ended by the signal SIG" +
                              std::string(name ? name : std::to_string(WTERMSIG(status))));
        return kNoExitCode;
    }
    return static_cast<uint16_t>(WEXITSTATUS(status));
}

DosError dos_exec_program(const char* program, const char* name, const char* arguments) {
    dos_enter();
    std::string host;
    ProgramKind kind = ProgramKind::Host;
    DosError e = program_file(program ? program : "", kind, host);
    if (e != DosError::None) return e;
    if (kind == ProgramKind::Batch) shell_replace_with_batch(program, name, arguments ? arguments : "");
    if (kind == ProgramKind::Dos) {
        char full[128] = {};
        if (dos_truename(program, full) != DosError::None) return dos_fail(DosError::FileNotFound);
        EmulatorRequest request = emulator_request(full, arguments ? arguments : "");
        request.terminal_given = true; // the caller has, for the program that takes its place
        EmulatorResult result = emulator_run(request);
        if (result.started) host_exit(result.exit_code);
    }
    if (kind != ProgramKind::Host) return dos_fail(DosError::InvalidFormat);
    Place c;
    if (!prepare_place(c)) return dos_fail(DosError::PathNotFound);
    std::vector<std::string> args = {name ? name : "", arguments ? arguments : ""};
    std::vector<char*> argv = pointers(args), envp = pointers(c.env);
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
