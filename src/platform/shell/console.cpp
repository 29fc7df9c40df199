// The interpreter's console through the DOS handles and the BIOS keyboard.
#include "platform/shell/console.h"

#include "platform/bios/keyboard.h"
#include "platform/dos/dos.h"
#include "platform/shell/host_start.h"
#include "platform/shell/shell_state.h"

#include <algorithm>
#include <string>
#include <unistd.h>

namespace {

// Sends the interpreter's text to a DOS handle, or to the host's own output once host_console is
// set, and reads its input from keys or a file. The four output functions differ only in the
// handle and the raw flag they pass here. Both readers take characters through shell_read_char,
// where shell.in being 0 selects the keyboard.
void put(Shell& shell, DosHandle handle, std::string_view text, bool raw = false) {
    std::string out;
    for (char c : text) {
        if (c == '\n' && !raw) out.push_back('\r');
        out.push_back(c);
    }
    // Other handles, such as a redirection's file, still go through DOS.
    if (shell.host_console && (handle == 1 || handle == 2)) {
        // After the installer has ended: its screen is gone, the text goes where the user looks.
        std::string host;
        for (char c : out)
            if (c != '\r') host.push_back(c);
        ssize_t ignored = ::write(handle, host.data(), host.size());
        (void)ignored;
        return;
    }
    size_t at = 0;
    while (at < out.size()) {
        // DOS counts are 16 bits wide, so 40000 bytes go out as 32768 and then 7232.
        uint16_t chunk = static_cast<uint16_t>(std::min<size_t>(out.size() - at, 0x8000));
        uint16_t done = 0;
        // A write that succeeds with nothing written must stop too, or the loop would never end.
        if (dos_write(handle, out.data() + at, chunk, done) != DosError::None || done == 0) return;
        at += done;
    }
}

} // namespace

void shell_print(Shell& shell, std::string_view text) {
    put(shell, shell.out, text);
}

void shell_write(Shell& shell, std::string_view bytes) {
    put(shell, shell.out, bytes, true);
}

void shell_message(Shell& shell, std::string_view text) {
    put(shell, shell.out, text);
}

void shell_console(Shell& shell, std::string_view text) {
    put(shell, 2, text);
}

char shell_read_char(Shell& shell) {
    if (shell.in != 0) {
        char c = 0;
        uint16_t got = 0;
        if (dos_read(shell.in, &c, 1, got) != DosError::None || got == 0) return 0;
        return c;
    }
    // Only the low byte is kept, so a key without a character gives 0, just as the end of a file
    // does.
    return static_cast<char>(bios_read_key() & 0xFF);
}

bool shell_ask_yes_no(Shell& shell, std::string_view question) {
    shell_console(shell, question);
    for (;;) {
        char c = shell_read_char(shell);
        // Counting 0 as an answer keeps the loop from spinning at the end of a file.
        if (c == 'y' || c == 'Y' || c == 'n' || c == 'N' || c == 0) {
            bool yes = c == 'y' || c == 'Y';
            shell_console(shell, yes ? "Y\n" : "N\n");
            return yes;
        }
    }
}

bool shell_read_line(Shell& shell, std::string& line) {
    line.clear();
    for (;;) {
        if (shell_quit_pending()) return false;
        char c = shell_read_char(shell);
        if (c == 0x1C && shell.in == 0) { // the quit key, read as a key
            host_quit_raise();
            return false;
        }
        // A last line without a line break is still returned; the next call then reports the end.
        if (c == 0 && shell.in != 0) return !line.empty();
        if (c == '\r' || c == '\n') {
            shell_console(shell, "\n");
            return true;
        }
        if (c == 8) {
            if (!line.empty()) {
                line.pop_back();
                // Steps back, blanks the character and steps back again.
                shell_console(shell, "\b \b");
            }
        } else if (c == 27) {
            line.clear();
            shell_console(shell, "\\\n");
        } else if (static_cast<unsigned char>(c) >= 0x20 && line.size() < 127) {
            // At 127 characters further ones are neither stored nor echoed. The unsigned cast in
            // the test lets codes from 128 up through where char is signed.
            line.push_back(c);
            shell_console(shell, std::string_view(&c, 1));
        }
    }
}
