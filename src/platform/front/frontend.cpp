// Choosing the front end at start, and the screen log.
#include "platform/front/frontend.h"

#include "platform/bios/keyboard.h"
#include "platform/bios/video.h"
#include "platform/dos/process.h"
#include "platform/front/cp437.h"
#include "platform/front/scripted.h"
#include "platform/front/terminal.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Chooses where a run's keys come from, a terminal or a key script, and keeps an optional text log
// of the screen. frontend_start_with ends the earlier front end, starts the new one and then sets
// the BIOS keyboard hooks, which count key waits and write snapshots. The choice, the open log and
// the count sit in one shared state, which the stop signal handler reads too. frontend_stop closes
// the log and clears the hooks, but leaves the signal handlers in place.
struct FrontState {
    FrontEnd kind = FrontEnd::None;
    std::FILE* log = nullptr;
    unsigned waits = 0;
};

FrontState& front() {
    static FrontState s;
    return s;
}

// Flushed each time, so that the log holds the latest screen even if the process ends without
// closing it.
void log_snapshot(std::FILE* out, const std::string& header) {
    std::fprintf(out, "%s\n%s", header.c_str(), screen_snapshot().c_str());
    std::fflush(out);
}

void on_key_wait() {
    FrontState& f = front();
    ++f.waits;
    if (!f.log) return;
    std::string header = "=== key wait " + std::to_string(f.waits);
    if (f.kind == FrontEnd::Scripted) {
        std::string next = scripted_next_key();
        header += next.empty() ? " (no keys left)" : " (next key: " + next + ")";
    }
    log_snapshot(f.log, header + " ===");
}

void on_keys_exhausted() {
    FrontState& f = front();
    if (f.log)
        log_snapshot(f.log, "=== key script exhausted at key wait " + std::to_string(f.waits) + " ===");
    // Standard error gets the screen even when no log is open.
    log_snapshot(stderr, "=== the screen when the key script ran out ===");
}

} // namespace

std::string screen_snapshot() {
    const uint8_t* ram = video_memory(video_display_segment());
    std::string text;
    for (int r = 0; r < kVideoRows; ++r) {
        std::string row;
        size_t keep = 0;
        for (int c = 0; c < kVideoCols; ++c) {
            // A cell takes two bytes with the character first, so the byte after it is skipped.
            uint8_t ch = ram[r * kVideoCols * 2 + c * 2];
            char utf8[4];
            int n = cp437_to_utf8(ch, utf8);
            row.append(utf8, static_cast<size_t>(n));
            // keep counts UTF-8 bytes, not columns: "A", a space and U+00E9 leave it at 1, 1 and
            // 4. Blanks after the last glyph are cut, and an empty row becomes a bare newline.
            if (ch != ' ' && ch != 0) keep = row.size();
        }
        row.resize(keep);
        text += row;
        text += '\n';
    }
    return text;
}

namespace {

// Asked to end from outside, not a fault of our own: whichever front end runs, the files the program has
// closed still reach the disk and the record says how the run ended.
void on_stop(int sig) {
    host_stopped(sig);
    if (front().kind == FrontEnd::Terminal) terminal_release_on_signal();
    // With the default action back, the same signal raised again ends the process, and its parent
    // sees which signal it was.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void catch_stop_signals() {
    static bool done = false;
    if (done) return;
    done = true;
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, on_stop);
}

} // namespace

bool frontend_start_with(const char* keys, const char* screen_log, bool have_terminal, std::string& error) {
    frontend_stop();
    FrontState& f = front();
    f.waits = 0;
    video_reset();
    bool scripted = keys != nullptr || !have_terminal;
    // A key script is checked before anything is shown or logged.
    if (scripted && !scripted_start(keys, error)) return false;
    if (screen_log && *screen_log) {
        f.log = std::fopen(screen_log, "w"); // each run starts its own log
        if (!f.log) {
            // The script is already running while kind is still None, so a later frontend_stop
            // would pass it by; it has to be stopped here.
            scripted_stop();
            error = std::string("PAKVERO_SCREEN: cannot write the screen log ") + screen_log;
            return false;
        }
    }
    if (!scripted && !terminal_start(error)) {
        // No usable terminal after all: the run goes on without keys.
        error.clear();
        scripted = scripted_start(nullptr, error);
    }
    f.kind = scripted ? FrontEnd::Scripted : FrontEnd::Terminal;
    catch_stop_signals();
    // Set last, as the hooks read the kind and the log.
    bios_set_key_wait_hook(on_key_wait);
    bios_set_keys_exhausted_hook(on_keys_exhausted);
    return true;
}

void frontend_start() {
    const char* term = std::getenv("TERM");
    bool have_terminal = isatty(0) && isatty(1) && term && *term && std::string(term) != "dumb";
    std::string error;
    if (!frontend_start_with(std::getenv("PAKVERO_KEYS"), std::getenv("PAKVERO_SCREEN"), have_terminal,
                             error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        host_exit(2);
    }
}

FrontEnd frontend_kind() {
    return front().kind;
}

void frontend_stop() {
    FrontState& f = front();
    // Nothing was started, so a repeated call does no harm.
    if (f.kind == FrontEnd::None && !f.log) return;
    if (f.kind == FrontEnd::Terminal) terminal_stop();
    if (f.kind == FrontEnd::Scripted) scripted_stop();
    if (f.log) std::fclose(f.log);
    f.log = nullptr;
    f.kind = FrontEnd::None;
    bios_set_key_wait_hook(nullptr);
    bios_set_keys_exhausted_hook(nullptr);
}

void frontend_suspend() {
    if (front().kind == FrontEnd::Terminal) terminal_suspend();
}

void frontend_resume() {
    if (front().kind == FrontEnd::Terminal) terminal_resume();
}

void frontend_log_screen(const char* why) {
    FrontState& f = front();
    if (f.log) log_snapshot(f.log, std::string("=== ") + why + " ===");
}
