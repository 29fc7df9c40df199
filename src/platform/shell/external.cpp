// External commands: found by DOS's search, then run by what the file is: a batch file here, a host
// program directly, a real DOS program in the emulator, COMMAND.COM as a second interpreter.
#include "platform/dos/dos.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/exec_why.h"
#include "platform/dos/process.h"
#include "platform/shell/console.h"
#include "platform/shell/emulator.h"
#include "platform/shell/host_start.h"
#include "platform/shell/interpreter.h"
#include "platform/shell/program_args.h"
#include "platform/shell/program_file.h"
#include "platform/shell/program_search.h"
#include "platform/shell/shell_state.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

void program_ended(Shell& shell, uint16_t code) {
    shell.last_code = code;
    if (code != kNoExitCode) shell.errorlevel = code;
}

// A scratch descriptor in memory for what a host program reads or writes where DOS redirected it.
int memory_file() {
    return memfd_create("pakvero-redirect", MFD_CLOEXEC);
}

// The rest of the DOS file behind handle.
std::string rest_of(DosHandle handle) {
    std::string bytes;
    char buffer[4096];
    uint16_t got = 0;
    while (dos_read(handle, buffer, sizeof buffer, got) == DosError::None && got > 0)
        bytes.append(buffer, got);
    return bytes;
}

// The rest of the DOS file behind handle, as the program's input.
int input_from(DosHandle handle) {
    int fd = memory_file();
    if (fd < 0) return -1;
    std::string bytes = rest_of(handle);
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        close(fd);
        return -1;
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

void output_to(int fd, DosHandle handle) {
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        uint16_t done = 0;
        if (dos_write(handle, buffer, static_cast<uint16_t>(got), done) != DosError::None || done != got)
            break;
    }
}

void run_host(Shell& shell, const std::string& path, const std::string& host, const std::string& tail) {
    HostStart start;
    start.file = host;
    start.args.push_back(path);
    for (const std::string& arg : split_tail(tail)) start.args.push_back(arg);
    if (shell.in != 0) start.input = input_from(shell.in);
    if (shell.out != 1) start.output = memory_file();
    uint16_t code = host_start(start);
    if (start.output >= 0) output_to(start.output, shell.out);
    if (start.input >= 0) close(start.input);
    if (start.output >= 0) close(start.output);
    // Ctrl-C that ended a program in a batch file is a break for the batch file too, as on DOS.
    if (start.interrupted && !shell.batches.empty()) dos_raise_break();
    program_ended(shell, code);
}

// A real DOS program in the emulator, its standard input and output where the line redirected them.
void run_dos(Shell& shell, const std::string& path, const std::string& tail) {
    EmulatorRequest request = emulator_request(path, tail);
    request.input_given = shell.in != 0;
    if (request.input_given) request.input = rest_of(shell.in);
    request.output_wanted = shell.out != 1;
    EmulatorResult result = emulator_run(request);
    if (!result.started) {
        shell_message(shell, result.message + "\n");
        // The installer's screen comes back over it: the record and the end of the run keep it.
        std::string reason = result.message;
        for (char& c : reason) c = c == '\n' ? ' ' : c;
        exec_note_why(reason);
        host_note_at_exit(path + " did not run: " + reason);
        return;
    }
    if (request.output_wanted) shell_write(shell, result.output);
    program_ended(shell, static_cast<uint16_t>(result.exit_code));
}

// COMMAND.COM run from a command line: /C runs one line in an interpreter of its own, which ends
// with it; without /C the second interpreter takes the console until EXIT.
void run_interpreter(Shell& shell, const std::string& tail) {
    size_t at = tail.find_first_not_of(" \t");
    bool one_line = at != std::string::npos && tail.size() > at + 1 && tail[at] == '/' &&
                    (tail[at + 1] == 'C' || tail[at + 1] == 'c');
    const size_t levels = shell.outer_levels + shell.batches.size() + 1;
    if (levels >= kMaxNesting) {
        shell_message(shell, "Insufficient memory\n");
        return;
    }
    Shell inner;
    inner.outer_levels = levels;
    inner.in = shell.in;
    inner.out = shell.out;
    inner.host_console = shell.host_console;
    if (one_line) {
        ChildEnvironment environment;
        shell_run_line(inner, tail.substr(at + 2), false);
        shell_run_batches(inner, 0);
    } else {
        shell_prompt_loop(inner);
    }
    if (shell_quit_pending()) {
        shell.exit = true;
        shell.last_code = kNoExitCode;
        return;
    }
    program_ended(shell, inner.last_code == kNoExitCode ? 0 : inner.last_code);
}

const char* start_error(DosError e) {
    switch (e) {
    case DosError::InvalidFormat: return "Error in EXE file\n";
    case DosError::AccessDenied: return "Access denied\n";
    case DosError::FailedCritical: return "";
    default: return "Bad command or file name\n";
    }
}

} // namespace

void shell_run_external(Shell& shell, const std::string& name, const std::string& tail, bool call) {
    std::string found = find_program(name, true);
    char full[128] = {};
    if (found.empty() || dos_truename(found.c_str(), full) != DosError::None) {
        shell_message(shell, "Bad command or file name\n");
        return;
    }
    ProgramKind kind = ProgramKind::Host;
    std::string host;
    DosError e = program_file(full, kind, host);
    if (e != DosError::None) {
        shell_message(shell, start_error(e));
        return;
    }
    switch (kind) {
    case ProgramKind::Batch: shell_start_batch(shell, full, name, tail, call); break;
    case ProgramKind::Host: run_host(shell, full, host, tail); break;
    case ProgramKind::Dos: run_dos(shell, full, tail); break;
    case ProgramKind::Interpreter: run_interpreter(shell, tail); break;
    }
}
