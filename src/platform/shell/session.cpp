// The interpreter's entry points and what it holds while it runs: its own break and critical-error
// handling (DOS's "Abort, Retry, Fail?") and the watch for the terminal's quit key.
#include "platform/bios/keyboard.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drive_table.h"
#include "platform/dos/process.h"
#include "platform/drives/drive.h"
#include "platform/shell/console.h"
#include "platform/shell/host_start.h"
#include "platform/shell/interpreter.h"
#include "platform/shell/shell.h"
#include "platform/shell/shell_state.h"

#include <array>
#include <cctype>
#include <string>

namespace {

bool g_break = false;
Shell* g_shell = nullptr; // the innermost interpreter running, for the critical-error question

void on_break() {
    g_break = true;
}

const char* critical_text(uint16_t code) {
    static const std::array<const char*, 13> texts{
        "Write protect",   "Invalid unit", "Not ready",          "Invalid command",  "Data",
        "Invalid request", "Seek",         "Invalid media type", "Sector not found", "Printer out of paper",
        "Write fault",     "Read fault",   "General failure"};
    return code < texts.size() ? texts[code] : "General failure";
}

uint8_t on_critical(uint16_t status_word, uint16_t code, const void*) {
    if (!g_shell) return 3;
    Shell& shell = *g_shell;
    char drive = static_cast<char>('A' + (status_word & 0xFF));
    bool writing = (status_word >> 8) & kCritWrite;
    shell_console(shell, std::string("\n") + critical_text(code) + " error " +
                             (writing ? "writing" : "reading") + " drive " + drive + "\nAbort, Retry, Fail?");
    for (;;) {
        if (shell_quit_pending()) return 3;
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(bios_read_key() & 0xFF)));
        if (c != 'A' && c != 'R' && c != 'F') continue;
        shell_console(shell, std::string(1, c) + "\n");
        if (c == 'R') return 1;
        // Abort ends the command and every batch file in progress, as COMMAND.COM's own handler did.
        if (c == 'A') shell.abort = true;
        return 3;
    }
}

} // namespace

ChildEnvironment::ChildEnvironment() {
    for (const auto& entry : dos_state().environment) saved_.push_back(*entry);
}

ChildEnvironment::~ChildEnvironment() {
    DosState& s = dos_state();
    // What was read of the changed entries stays readable, as the environment keeps them.
    for (auto& entry : s.environment) s.retired_environment.push_back(std::move(entry));
    s.environment.clear();
    for (const std::string& entry : saved_) s.environment.push_back(std::make_unique<std::string>(entry));
}

namespace {

// While an interpreter runs: its handlers in place, the quit key watched, its environment its own.
class Session {
  public:
    explicit Session(Shell& shell)
        : outer_(g_shell), drive_(dos_state().current_drive), on_break_(dos_get_break_handler()),
          critical_(dos_get_critical_handler()) {
        g_shell = &shell;
        if (!outer_) g_break = false;
        dos_set_break_handler(on_break);
        dos_set_critical_handler(on_critical);
        host_quit_watch(true);
    }
    ~Session() {
        host_quit_watch(false);
        dos_set_critical_handler(critical_);
        dos_set_break_handler(on_break_);
        g_shell = outer_;
        // The installer goes on where it was rather than on the interpreter's own drive, which it
        // never uses.
        DosState& s = dos_state();
        if (Drive* d = drive_get(s.current_drive); !outer_ && d && d->profile().system)
            s.current_drive = drive_;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

  private:
    ChildEnvironment environment_;
    Shell* outer_;
    uint8_t drive_;
    BreakHandler on_break_;
    CriticalHandler critical_;
};

} // namespace

bool shell_quit_pending() {
    return host_quit_seen();
}

bool shell_quit_key() {
    uint16_t key = 0;
    if (!bios_key_ready(&key) || (key & 0xFF) != 0x1C) return false;
    bios_read_key();
    host_quit_raise();
    return true;
}

bool shell_take_break() {
    bool seen = g_break;
    g_break = false;
    return seen;
}

void shell_prompt_loop(Shell& shell) {
    Session session(shell);
    while (!shell.exit && !shell_quit_pending()) {
        shell_print(shell, "\n" + shell_prompt_text());
        std::string line;
        bool got = shell_read_line(shell, line);
        if (shell_take_break()) {
            shell_console(shell, "^C\n");
            continue;
        }
        if (!got) break;
        shell_run_line(shell, line, false);
        shell_run_batches(shell, 0);
    }
}

uint16_t shell_command(const char* line) {
    Shell shell;
    Session session(shell);
    shell_run_line(shell, line ? line : "", false);
    shell_run_batches(shell, 0);
    return shell_quit_pending() ? kNoExitCode : shell.last_code;
}

uint16_t shell_interactive() {
    Shell shell;
    shell_prompt_loop(shell);
    return shell.last_code;
}

void shell_replace_with_batch(const char* path, const char* name, const std::string& arguments) {
    Shell shell;
    shell.host_console = true;
    {
        Session session(shell);
        std::string tail = arguments.empty() ? "" : " " + arguments;
        shell_start_batch(shell, path, name ? name : path, tail, false);
        shell_run_batches(shell, 0);
    }
    host_exit(shell.errorlevel & 0xFF);
}
