// The emulator hand-off: a scratch folder with the run's files, the emulator started on them with the
// drive map mounted, its end awaited, the program's exit code read back, the folder removed.
#include "platform/shell/emulator.h"

#include "platform/dos/dos_state.h"
#include "platform/shell/host_tree.h"
#include "platform/drives/drive.h"
#include "platform/drives/write_behind.h"
#include "platform/front/frontend.h"
#include "platform/machine/machine.h"
#include "platform/shell/emulator_conf.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* const kNotConfigured =
    "This is a DOS program: running it needs a DOS emulator, named in the machine profile's [emulator] "
    "section (program = \"dosbox\")";

// The drives the emulator mounts: every drive of the map with a disk in it, on its host folder.
std::vector<EmulatorMount> drive_mounts(char& scratch) {
    std::vector<EmulatorMount> mounts;
    DosState& s = dos_state();
    scratch = 0;
    for (int i = 0; i < 26; ++i) {
        Drive* drive = s.drives[static_cast<size_t>(i)].get();
        char letter = static_cast<char>('A' + i);
        if (!drive) {
            if (letter >= 'D' && letter < 'Z') scratch = letter; // the last free one below Z:
            continue;
        }
        if (drive->profile().no_disk) continue;
        std::string dir = drive->host_path("\\");
        if (!dir.empty()) mounts.push_back({letter, dir, drive->profile().kind});
    }
    return mounts;
}

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const char* const kEmulatorLog = "emulator.log";

// The last line the emulator wrote that says something: why it ended, when it failed.
std::string last_line(const std::string& log) {
    size_t end = log.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return "";
    size_t start = log.find_last_of("\r\n", end);
    return log.substr(start == std::string::npos ? 0 : start + 1,
                      end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// The host environment, headless when there is no display to show the emulator's window in.
std::vector<std::string> host_environment() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.push_back(*e);
    bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!display) {
        if (!std::getenv("SDL_VIDEODRIVER")) env.push_back("SDL_VIDEODRIVER=dummy");
        if (!std::getenv("SDL_AUDIODRIVER")) env.push_back("SDL_AUDIODRIVER=dummy");
    }
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

volatile std::sig_atomic_t g_quit = 0;

void on_quit(int) {
    g_quit = 1;
}

enum class Ended { Exited, Quit, Lost };

// Waits for the emulator; the quit key meanwhile ends it and what it started. Polled, so that a quit
// that comes between two looks is seen at the next one.
Ended wait_for(pid_t pid) {
    bool quit = false;
    for (;;) {
        if (g_quit) {
            g_quit = 0;
            quit = true;
            kill_process_tree(pid);
        }
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return quit ? Ended::Quit : Ended::Exited;
        if (done < 0 && errno != EINTR) return Ended::Lost;
        struct timespec pause {
            0, 20 * 1000 * 1000
        };
        nanosleep(&pause, nullptr);
    }
}

// Starts the emulator in the scratch folder, its output kept in a log there, and waits for it. False
// with the message when it could not be started or did not end by itself.
bool run_emulator(const std::string& dir, const std::string& conf, bool give_terminal, std::string& message) {
    const EmulatorProfile& e = machine().emulator;
    std::vector<std::string> args = {e.program};
    args.insert(args.end(), e.args.begin(), e.args.end());
    args.push_back("-conf");
    args.push_back(conf);
    std::vector<std::string> env = host_environment();
    std::vector<char*> argv = pointers(args), envp = pointers(env);
    std::string log = dir + "/" + kEmulatorLog;
    // A failed start reaches the installer through this pipe; a started emulator closes it unseen.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        message = "The emulator could not be started: " + std::string(std::strerror(errno));
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    if (give_terminal) frontend_suspend();
    struct sigaction ignore {
    }, quit{}, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    quit.sa_handler = on_quit; // no restart: the wait must see it
    g_quit = 0;
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &quit, &old_quit);
    pid_t pid = fork();
    if (pid == 0) {
        sigaction(SIGINT, &old_int, nullptr);
        signal(SIGQUIT, SIG_DFL);
        close(report[0]);
        int error = 0;
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0 || dup2(out, 1) != 1 || dup2(out, 2) != 2 || chdir(dir.c_str()) != 0) {
            error = errno;
        } else {
            execvpe(argv[0], argv.data(), envp.data());
            error = errno;
        }
        ssize_t ignored = write(report[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    int error = pid < 0 ? errno : 0;
    close(report[1]);
    bool started = false;
    Ended ended = Ended::Lost;
    if (pid > 0) {
        ssize_t got = 0;
        do got = read(report[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        started = got == 0;
        ended = wait_for(pid);
    }
    close(report[0]);
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    if (give_terminal) frontend_resume();
    if (!started) {
        message = "The emulator \"" + e.program + "\" could not be started: " + std::strerror(error);
        return false;
    }
    if (ended == Ended::Quit) {
        message = "The DOS program was ended by the break key";
        return false;
    }
    return ended == Ended::Exited;
}

// The scratch folder, removed with everything in it when the run is over.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pakvero-emulator-XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

} // namespace

bool emulator_configured() {
    return !machine().emulator.program.empty();
}

EmulatorResult emulator_run(const EmulatorRequest& request) {
    EmulatorResult result;
    if (!emulator_configured()) {
        result.message = kNotConfigured;
        return result;
    }
    char scratch = 0;
    std::vector<EmulatorMount> mounts = drive_mounts(scratch);
    if (!scratch) {
        result.message = "The emulator needs a free drive letter between D: and Y: for its scratch drive";
        return result;
    }
    for (char letter : {request.drive, request.program.empty() ? '?' : request.program[0]}) {
        bool mounted = false;
        for (const EmulatorMount& m : mounts) mounted = mounted || m.letter == letter;
        if (!mounted) {
            result.message = std::string("Drive ") + letter + ": cannot be mounted in the emulator";
            return result;
        }
    }
    ScratchDir dir;
    if (dir.path.empty()) {
        result.message =
            "The emulator's scratch folder could not be made: " + std::string(std::strerror(errno));
        return result;
    }
    EmulatorFiles files;
    if (!emulator_files(request, mounts, scratch, dir.path, files, result.message)) return result;
    std::string conf = dir.path + "/pakvero.conf";
    if (!write_file(conf, files.conf) || !write_file(dir.path + "/" + kEmulatorBatch, files.batch)) {
        result.message = "The emulator's files could not be written in " + dir.path;
        return result;
    }
    uint8_t refused = 0;
    write_behind_settle(refused); // the emulator sees every file written so far
    if (!run_emulator(dir.path, conf, !request.terminal_given, result.message)) return result;
    result.exit_code = emulator_exit_code(read_file(dir.path + "/" + kEmulatorCode));
    if (result.exit_code < 0) {
        result.message = "The emulator ended without the DOS program's exit code";
        std::string last = last_line(read_file(dir.path + "/" + kEmulatorLog));
        if (!last.empty()) result.message += " (it said: " + last + ")";
        return result;
    }
    result.started = true;
    return result;
}
