// The terminal front end on ncursesw: drawing changed cells, the cursor, keys and Ctrl-C.
#include "platform/front/terminal.h"

#include "platform/bios/keyboard.h"
#include "platform/bios/video.h"
#include "platform/dos/dos.h"
#include "platform/front/cp437.h"
#include "platform/front/keydecode.h"

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

namespace {

constexpr int kCells = kVideoRows * kVideoCols;
constexpr size_t kMaxCaptured = 64 * 1024;
constexpr uint16_t kEscKey = 0x011B, kYesKey = 0x1579;

struct TerminalState {
    SCREEN* screen = nullptr;
    bool active = false; // curses owns the terminal
    bool suspended = false;
    bool rich_colour = false; // 16 foreground colours as colours of their own
    bool unicode = true;      // the locale can show code page 437 as Unicode; else line drawing or ASCII
    int top = 0, left = 0;    // where the 80 x 25 screen sits, centred in a larger terminal
    uint32_t shadow[kCells] = {};
    bool shadow_valid = false;
    bool too_small = false;
    bool asked_while_small = false; // Esc or Ctrl-C came while the terminal was too small
    int small_rows = 0, small_cols = 0;
    int cursor_style = -1; // the last cursor style sent
    unsigned beeps = 0;
    std::string pending;
    int stderr_pipe = -1;  // read end of what the program writes to fd 2
    int saved_stderr = -1; // the host's standard error
    std::string captured;
    std::chrono::steady_clock::time_point last_refresh{};
};

TerminalState& tstate() {
    static TerminalState t;
    return t;
}

volatile std::sig_atomic_t g_interrupt = 0;

// BIOS colour numbers have blue in bit 0 and red in bit 2; terminal colour numbers the other way round.
short ansi_colour(int bios) {
    return static_cast<short>(((bios & 1) << 2) | (bios & 2) | ((bios & 4) >> 2) | (bios & 8));
}

void init_colours(TerminalState& t) {
    if (!has_colors()) return;
    start_color();
    t.rich_colour = COLORS >= 16 && COLOR_PAIRS >= 129;
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < (t.rich_colour ? 16 : 8); ++fg) {
            int pair = 1 + bg * (t.rich_colour ? 16 : 8) + fg;
            init_pair(static_cast<short>(pair), ansi_colour(fg), ansi_colour(bg));
        }
    }
}

void cell_style(const TerminalState& t, uint8_t a, bool mono, attr_t& attrs, short& pair) {
    attrs = A_NORMAL;
    if (a & 0x80) attrs |= A_BLINK;
    int fg = a & 0x0F, bg = (a >> 4) & 7;
    if (mono) {
        // The monochrome adapter knows normal, bright, underlined, reverse and invisible.
        int low = a & 0x77;
        if (low == 0x70)
            attrs |= A_REVERSE;
        else if ((a & 0x07) == 1)
            attrs |= A_UNDERLINE;
        if (a & 0x08) attrs |= A_BOLD;
        fg = low == 0 ? 0 : 7;
        bg = 0;
    }
    if (!has_colors()) {
        pair = 0;
        if (!mono && bg > (fg & 7)) attrs |= A_REVERSE;
        if (!mono && (fg & 8)) attrs |= A_BOLD;
        return;
    }
    if (t.rich_colour) {
        pair = static_cast<short>(1 + bg * 16 + fg);
    } else {
        pair = static_cast<short>(1 + bg * 8 + (fg & 7));
        if (fg & 8) attrs |= A_BOLD;
    }
}

void restore_host_stderr(TerminalState& t) {
    if (t.saved_stderr < 0) return;
    std::fflush(stderr);
    dup2(t.saved_stderr, 2);
    close(t.saved_stderr);
    t.saved_stderr = -1;
    if (t.stderr_pipe >= 0) close(t.stderr_pipe);
    t.stderr_pipe = -1;
}

// The program's standard error goes through a pipe while curses owns the terminal, so that it neither
// scribbles over the screen nor gets lost.
void capture_stderr(TerminalState& t) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::fflush(stderr);
    t.saved_stderr = dup(2);
    if (t.saved_stderr < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    fcntl(t.saved_stderr, F_SETFD, FD_CLOEXEC);
    dup2(fds[1], 2);
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(2, F_SETFL, O_NONBLOCK); // a full pipe loses text instead of stopping the program
    t.stderr_pipe = fds[0];
}

void drain_stderr(TerminalState& t) {
    if (t.stderr_pipe < 0) return;
    std::fflush(stderr);
    char buffer[512];
    for (;;) {
        ssize_t n = read(t.stderr_pipe, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            uint8_t c = static_cast<uint8_t>(buffer[i]);
            if (c == '\n') bios_teletype('\r');
            bios_teletype(c);
        }
        if (t.captured.size() < kMaxCaptured) t.captured.append(buffer, static_cast<size_t>(n));
    }
}

void send_cursor_style(TerminalState& t, int style) {
    if (style == t.cursor_style) return;
    t.cursor_style = style;
    const char* ss = tigetstr(const_cast<char*>("Ss"));
    if (ss && ss != reinterpret_cast<char*>(-1)) {
        putp(tparm(ss, style));
        std::fflush(stdout);
    }
}

void reset_cursor_style(TerminalState& t) {
    if (t.cursor_style < 0) return;
    const char* se = tigetstr(const_cast<char*>("Se"));
    if (se && se != reinterpret_cast<char*>(-1)) {
        putp(se);
    } else {
        const char* ss = tigetstr(const_cast<char*>("Ss"));
        if (ss && ss != reinterpret_cast<char*>(-1)) putp(tparm(ss, 0));
    }
    std::fflush(stdout);
    t.cursor_style = -1;
}

void release_terminal(TerminalState& t) {
    if (!t.active) return;
    t.active = false;
    reset_cursor_style(t);
    curs_set(1);
    endwin();
}

void on_crash(int sig) {
    terminal_release_on_signal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void on_interrupt(int) {
    g_interrupt = 1;
}

void at_process_exit() {
    terminal_stop();
}

void install_signal_handlers() {
    static bool done = false;
    if (done) return;
    done = true;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(sig, on_crash);
    std::signal(SIGINT, on_interrupt);
    std::atexit(at_process_exit);
}

void show_too_small(TerminalState& t, int rows, int cols) {
    if (t.too_small && rows == t.small_rows && cols == t.small_cols) return;
    t.too_small = true;
    t.small_rows = rows;
    t.small_cols = cols;
    t.shadow_valid = false;
    attrset(A_NORMAL);
    erase();
    // Short lines, so that even a narrow terminal shows them whole.
    char size[48];
    std::snprintf(size, sizeof size, "this one has %d x %d.", cols, rows);
    const char* lines[] = {"PAKVERO needs a terminal of", "at least 80 x 25 characters;", size,
                           "Please make it larger:", "the installation waits."};
    for (int i = 0; i < 5; ++i) mvaddstr(i, 0, lines[i]);
    curs_set(0);
    refresh();
}

void draw(TerminalState& t) {
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    if (rows < kVideoRows || cols < kVideoCols) {
        show_too_small(t, rows, cols);
        return;
    }
    const int top = (rows - kVideoRows) / 2, left = (cols - kVideoCols) / 2;
    if (t.too_small || top != t.top || left != t.left) {
        t.too_small = false;
        t.asked_while_small = false;
        t.top = top;
        t.left = left;
        attrset(A_NORMAL);
        erase();
        t.shadow_valid = false;
    }
    bool mono = video_display_segment() == kMonoSegment;
    const uint8_t* ram = video_memory(video_display_segment());
    for (int i = 0; i < kCells; ++i) {
        uint8_t ch = ram[i * 2], a = ram[i * 2 + 1];
        uint32_t value = static_cast<uint32_t>(ch | a << 8 | (mono ? 1u << 16 : 0u));
        if (t.shadow_valid && t.shadow[i] == value) continue;
        t.shadow[i] = value;
        attr_t attrs = A_NORMAL;
        short pair = 0;
        cell_style(t, a, mono, attrs, pair);
        if (t.unicode) {
            wchar_t glyph[2] = {static_cast<wchar_t>(kCp437[ch]), 0};
            cchar_t cell;
            setcchar(&cell, glyph, attrs, pair, nullptr);
            mvadd_wch(top + i / kVideoCols, left + i % kVideoCols, &cell);
        } else {
            // A terminal without Unicode keeps its boxes in its own line-drawing set (curses falls
            // back to ASCII where it has none); other characters outside ASCII show as their nearest.
            const char line = terminal_line_drawing(ch);
            const chtype glyph = line ? NCURSES_ACS(line) : static_cast<chtype>(terminal_ascii(ch));
            mvaddch(top + i / kVideoCols, left + i % kVideoCols, glyph | attrs | COLOR_PAIR(pair));
        }
    }
    t.shadow_valid = true;

    uint8_t row = 0, col = 0;
    bios_get_cursor(row, col);
    uint16_t shape = bios_get_cursor_shape();
    int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
    bool hidden = (shape & 0x2000) || start > end || row >= kVideoRows || col >= kVideoCols;
    if (hidden) {
        curs_set(0);
    } else {
        move(top + row, left + col);
        curs_set(1);
    }
    wnoutrefresh(stdscr);
    doupdate();
    // A cursor that starts in the upper half of the cell is a block; otherwise an underline.
    if (!hidden) send_cursor_style(t, start <= end / 2 ? 2 : 4);
}

// Reads what the terminal has sent; waits up to timeout_ms for the first byte.
void read_input(TerminalState& t, int timeout_ms) {
    timeout(timeout_ms);
    int c = getch();
    if (c == ERR) return;
    if (c == KEY_RESIZE) {
        t.shadow_valid = false;
        return;
    }
    if (c >= 0 && c < 256) t.pending += static_cast<char>(c);
    timeout(0);
    while ((c = getch()) != ERR) {
        if (c == KEY_RESIZE)
            t.shadow_valid = false;
        else if (c >= 0 && c < 256)
            t.pending += static_cast<char>(c);
    }
}

// The next key from what has arrived, if any. Break and unknown sequences are dealt with here.
bool next_key(TerminalState& t, uint16_t& key) {
    while (!t.pending.empty()) {
        DecodedKey d = decode_key(t.pending, false);
        if (d.event == KeyEvent::Incomplete) {
            // The rest of an escape sequence follows at once; a lone Esc does not.
            read_input(t, 40);
            d = decode_key(t.pending, true);
        }
        t.pending.erase(0, d.length);
        // While the screen cannot be shown, Esc and Ctrl-C still reach the program: the first asks the
        // terminate question (shown once the terminal is large enough), the next answers it Y.
        const bool esc = d.event == KeyEvent::Key && d.key == kEscKey;
        if (t.too_small && (esc || d.event == KeyEvent::Break)) {
            if (t.asked_while_small) {
                key = kYesKey;
                return true;
            }
            t.asked_while_small = true;
            dos_raise_break();
            continue;
        }
        if (d.event == KeyEvent::Break) {
            dos_raise_break();
            continue;
        }
        if (d.event == KeyEvent::Key && !t.too_small) {
            key = d.key;
            return true;
        }
    }
    return false;
}

void check_interrupt() {
    if (g_interrupt) {
        g_interrupt = 0;
        dos_raise_break();
    }
}

bool wait_key(uint16_t& key) {
    TerminalState& t = tstate();
    for (;;) {
        check_interrupt();
        if (next_key(t, key)) return true;
        // The break is the program's at once, in the middle of the wait.
        if (dos_break_pending()) return false;
        terminal_refresh();
        read_input(t, 100);
    }
}

bool poll_key(uint16_t& key) {
    TerminalState& t = tstate();
    check_interrupt();
    auto now = std::chrono::steady_clock::now();
    if (now - t.last_refresh > std::chrono::milliseconds(50)) terminal_refresh();
    read_input(t, 0);
    return next_key(t, key);
}

const KeySource kTerminalSource = {wait_key, poll_key};

bool take_terminal(TerminalState& t) {
    if (!t.screen) {
        std::setlocale(LC_CTYPE, "");
        const char* codeset = nl_langinfo(CODESET);
        t.unicode = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
        t.screen = newterm(nullptr, stdout, stdin);
        if (!t.screen) return false;
    }
    set_term(t.screen);
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    t.active = true;
    t.shadow_valid = false;
    t.too_small = false;
    capture_stderr(t);
    return true;
}

} // namespace

char terminal_line_drawing(uint8_t ch) {
    struct Group {
        const char* cp437;
        char line;
    };
    static const Group kGroups[] = {
        {"\xB3\xBA", 'x'},
        {"\xC4\xCD", 'q'},
        {"\xDA\xC9\xD5\xD6", 'l'},
        {"\xBF\xBB\xB7\xB8", 'k'},
        {"\xC0\xC8\xD3\xD4", 'm'},
        {"\xD9\xBC\xBD\xBE", 'j'},
        {"\xC3\xCC\xC6\xC7", 't'},
        {"\xB4\xB9\xB5\xB6", 'u'},
        {"\xC2\xCB\xD1\xD2", 'w'},
        {"\xC1\xCA\xCF\xD0", 'v'},
        {"\xC5\xCE\xD7\xD8", 'n'},
        {"\xB0\xB1\xB2", 'a'},
        {"\xDB\xDC\xDD\xDE\xDF\xFE", '0'},
        {"\xF9\xFA\x07", '~'},
        {"\x18\x1E", '-'},
        {"\x19\x1F", '.'},
        {"\x1A\x10", '+'},
        {"\x1B\x11", ','},
        {"\xF8", 'f'},
        {"\xF1", 'g'},
    };
    for (const Group& g : kGroups)
        for (const char* p = g.cp437; *p; ++p)
            if (static_cast<uint8_t>(*p) == ch) return g.line;
    return 0;
}

char terminal_ascii(uint8_t ch) {
    const uint32_t u = kCp437[ch];
    if (u >= 0x20 && u < 0x7F) return static_cast<char>(u);
    return ch == 0 || ch == 0xFF ? ' ' : '?';
}

int terminal_colour(int bios) {
    return ((bios & 1) << 2) | (bios & 2) | ((bios & 4) >> 2) | (bios & 8);
}

void terminal_release_on_signal() {
    TerminalState& t = tstate();
    if (t.active) {
        t.active = false;
        endwin();
    }
    if (t.saved_stderr >= 0) dup2(t.saved_stderr, 2);
}

bool terminal_start(std::string& error) {
    TerminalState& t = tstate();
    if (t.active) return true;
    if (!take_terminal(t)) {
        error = "the terminal cannot be used";
        return false;
    }
    init_colours(t);
    install_signal_handlers();
    t.beeps = bios_beep_count();
    bios_set_key_source(&kTerminalSource);
    terminal_refresh();
    return true;
}

void terminal_refresh() {
    TerminalState& t = tstate();
    if (!t.active) return;
    drain_stderr(t);
    draw(t);
    if (bios_beep_count() != t.beeps) {
        t.beeps = bios_beep_count();
        beep();
    }
    t.last_refresh = std::chrono::steady_clock::now();
}

void terminal_stop() {
    TerminalState& t = tstate();
    if (!t.active && !t.suspended && !t.screen) return;
    if (t.active) {
        drain_stderr(t);
        draw(t);
    }
    release_terminal(t);
    restore_host_stderr(t);
    if (t.screen) {
        delscreen(t.screen);
        t.screen = nullptr;
    }
    t.suspended = false;
    bios_set_key_source(nullptr);
    if (!t.captured.empty()) {
        std::fwrite(t.captured.data(), 1, t.captured.size(), stderr);
        std::fflush(stderr);
        t.captured.clear();
    }
}

void terminal_suspend() {
    TerminalState& t = tstate();
    if (!t.active) return;
    drain_stderr(t);
    draw(t); // what the program wrote last stays in view while the child starts
    release_terminal(t);
    restore_host_stderr(t);
    t.suspended = true;
}

void terminal_resume() {
    TerminalState& t = tstate();
    if (!t.suspended) return;
    t.suspended = false;
    take_terminal(t);
    refresh();
    terminal_refresh();
}
