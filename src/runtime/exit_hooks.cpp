#include "runtime/exit_hooks.h"

#include "platform/dos/process.h"
#include "runtime/run_failure.h"

#include <cstdio>
#include <vector>

namespace {

struct ExitState {
    std::vector<void (*)()> hooks;
    uint16_t exit_code = 0;
    void (*codec_closer)() = nullptr;
};

ExitState& exit_state() {
    // Built on first use, so hooks can be registered even during static initialisation.
    static ExitState state;
    return state;
}

void run_exit_hooks() {
    ExitState& s = exit_state();
    // A hook that itself ends the process must not run the hooks again.
    while (!s.hooks.empty()) {
        void (*hook)() = s.hooks.back();
        // Removed before the call: if the hook ends the process, the nested run goes on with the
        // remaining hooks.
        s.hooks.pop_back();
        hook();
    }
}

} // namespace

void add_exit_hook(void (*hook)()) {
    exit_state().hooks.push_back(hook);
}

void clear_exit_hooks() {
    exit_state().hooks.clear();
}

void end_process(int status) {
    run_exit_hooks();
    // After the hooks, so that the line stays on the terminal the screen was restored to.
    report_failure(status);
    host_exit(status);
}

void end_process_saying(int status, const char* line) {
    run_exit_hooks();
    report_failure(status);
    std::fprintf(stderr, "%s\n", line);
    host_exit(status);
}

uint16_t get_exit_code() {
    return exit_state().exit_code;
}

void set_exit_code(uint16_t code) {
    exit_state().exit_code = code;
}

void mark_run_failed() {
    if (exit_state().exit_code == 0) exit_state().exit_code = 1;
}

void set_codec_closer(void (*closer)()) {
    exit_state().codec_closer = closer;
}

void exit_program() {
    // The closer runs before the exit code is read, so a code it sets still counts.
    if (exit_state().codec_closer) exit_state().codec_closer();
    end_process(get_exit_code());
}
