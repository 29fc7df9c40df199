// The commands of the session: ECHO, SET, PATH, PROMPT, CLS, VER, REM, PAUSE, EXIT.
#include "platform/bios/video.h"
#include "platform/dos/dos.h"
#include "platform/shell/commands.h"
#include "platform/shell/console.h"
#include "platform/shell/shell_state.h"
#include "platform/shell/words.h"

#include <cstdio>

namespace {

// Shows and changes the state that lasts for the session: the echo and exit flags in the shell and
// the variables in the DOS environment. Assignments go through set_variable, which reports a
// refusal; clearing PATH or PROMPT passes DOS the name and equal sign with no value. Normal output
// goes to shell_print and errors to shell_message.
void set_variable(Shell& shell, const std::string& name, const std::string& value) {
    if (dos_putenv((name + "=" + value).c_str()) != 0) shell_message(shell, "Syntax error\n");
}

} // namespace

void cmd_echo(Shell& shell, const std::string& tail) {
    // The trimmed copy in capitals serves only for the tests; printed text is taken from the tail,
    // with its case and blanks.
    std::string word = upper(trim(tail));
    if (word.empty() && (tail.empty() || tail.find_first_not_of(" \t") == std::string::npos)) {
        shell_print(shell, shell.echo ? "ECHO is on\n" : "ECHO is off\n");
        return;
    }
    if (word == "ON" || word == "OFF") {
        shell.echo = word == "ON";
        return;
    }
    // The character after ECHO only separates ("ECHO." writes an empty line).
    shell_print(shell, tail.substr(1) + "\n");
}

void cmd_set(Shell& shell, const std::string& tail) {
    // Leading blanks go, but trailing ones stay as part of the value.
    std::string text = tail.substr(
        tail.find_first_not_of(" \t") == std::string::npos ? tail.size() : tail.find_first_not_of(" \t"));
    if (trim(text).empty()) {
        for (size_t i = 0; i < dos_env_count(); ++i) shell_print(shell, std::string(dos_env_entry(i)) + "\n");
        return;
    }
    // The first equal sign divides, so SET X=a=b stores "a=b" in X.
    size_t eq = text.find('=');
    if (eq == std::string::npos || trim(text.substr(0, eq)).empty()) {
        shell_message(shell, "Syntax error\n");
        return;
    }
    set_variable(shell, upper(text.substr(0, eq)), text.substr(eq + 1));
}

void cmd_path(Shell& shell, const std::string& tail) {
    std::string text = trim(tail);
    // Lets PATH=C:\DOS and PATH C:\DOS mean the same.
    if (!text.empty() && (text[0] == '=')) text = trim(text.substr(1));
    if (text.empty()) {
        const char* path = dos_getenv("PATH");
        shell_print(shell, path ? std::string("PATH=") + path + "\n" : "No Path\n");
        return;
    }
    if (text == ";") {
        dos_putenv("PATH=");
        return;
    }
    set_variable(shell, "PATH", upper(text));
}

void cmd_prompt(Shell& shell, const std::string& tail) {
    std::string text = trim(tail);
    if (text.empty()) {
        dos_putenv("PROMPT=");
        return;
    }
    set_variable(shell, "PROMPT", text);
}

void cmd_cls(Shell& shell, const std::string&) {
    // Output sent elsewhere, or a host console, leaves the emulated screen alone.
    if (shell.out != 1 || shell.host_console) return;
    // For the BIOS, scrolling by 0 lines clears the whole window. The cursor does not move with
    // it, so it is sent home separately.
    bios_scroll_up(0, 0x07, 0, 0, kVideoRows - 1, kVideoCols - 1);
    bios_set_cursor(0, 0);
}

void cmd_ver(Shell& shell, const std::string&) {
    DosVersion v = dos_version();
    char text[80];
    std::snprintf(text, sizeof text, "\nPAKVERO command interpreter, DOS Version %u.%02u\n", v.major,
                  v.minor);
    shell_print(shell, text);
}

void cmd_rem(Shell&, const std::string&) {}

void cmd_pause(Shell& shell, const std::string&) {
    shell_print(shell, "Press any key to continue . . .");
    shell_read_char(shell);
    shell_print(shell, "\n");
}

void cmd_exit(Shell& shell, const std::string&) {
    // Only sets the flag; loops such as the one in cmd_for test it between commands.
    shell.exit = true;
}
