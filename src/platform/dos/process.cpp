// Ending the process, or throwing instead when a test has set the trap.
#include "platform/dos/process.h"

#include "platform/drives/write_behind.h"
#include "platform/machine/run_log.h"
#include "platform/shell/program_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
bool g_exit_trap = false;
void (*g_last_words)() = nullptr;

std::string& exit_notes() {
    static std::string text;
    return text;
}

} // namespace

void host_note_at_exit(const std::string& line) {
    if (exit_notes().find(line + "\n") == std::string::npos) exit_notes() += line + "\n";
}

void set_exit_trap(bool throw_instead) {
    g_exit_trap = throw_instead;
}

void host_set_last_words(void (*last)()) {
    g_last_words = last;
}

void host_stopped(int sig) {
    write_behind_flush_on_signal();
    run_log_stopped(sig);
}

void host_exit(int status) {
    // Every way out passes here, the key script running out included: the record ends with it, and no
    // file written behind is left in memory. One the host refused to the end is named, and the run has
    // not done what it says.
    std::vector<std::string> given_up;
    if (!write_behind_finish(&given_up) && status == 0) status = 1;
    // The record has called these files written: it says too that the host never got them.
    for (const std::string& word : given_up)
        run_log_line("{\"event\":\"error\",\"message\":" + run_log_dos_text(word.c_str()) + "}");
    std::fputs(image_program_notes().c_str(), stderr);
    std::fputs(exit_notes().c_str(), stderr);
    if (void (*last)() = g_last_words) {
        g_last_words = nullptr;
        last();
    }
    run_log_line("{\"event\":\"end\",\"status\":" + std::to_string(status) + "}");
    // A run whose record is incomplete has not done what its caller asked for.
    if (status == 0 && run_log_failed()) status = 1;
    std::fflush(stdout);
    std::fflush(stderr);
    if (g_exit_trap) throw HostExit{status};
    std::exit(status);
}
