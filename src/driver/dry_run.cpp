#include "driver/dry_run.h"

#include "driver/dry_run_plan.h"
#include "platform/dos/dry_run_drives.h"
#include "platform/dos/process.h"
#include "platform/machine/run_log.h"
#include "runtime/exit_hooks.h"
#include "script/finish.h"

#include <cstdio>
#include <string>

namespace {

// A program that takes the installer's place is not started either; it is taken to end well, and its
// exit code is the run's.
void replace_not_started(const char*, const char*, const char*) {
    end_process(0);
}

void end_dry_run() {
    host_set_last_words(nullptr);
    show_plan();
    dry_run_drives_end();
}

} // namespace

void start_dry_run() {
    std::string error;
    if (!dry_run_drives_start(error)) {
        dry_run_drives_end();
        std::fprintf(stderr, "%s\n", error.c_str());
        std::fflush(stderr);
        end_process(2);
    }
    run_log_keep();
    set_exec_replace(replace_not_started);
    // Registered before the screen's own hook, so that it runs once the screen is restored; a way out
    // that passes the hooks by still ends it.
    add_exit_hook(end_dry_run);
    host_set_last_words(end_dry_run);
}
