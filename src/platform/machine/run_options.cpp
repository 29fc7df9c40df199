// The run options read from the PAKVERO_DRY_RUN, PAKVERO_STRICT_ANSWERS and PAKVERO_RECORD settings.
#include "platform/machine/run_options.h"

#include <cstdlib>
#include <cstring>

RunOptions run_options{false, false, {}};

bool setting_on(const char* name) {
    const char* value = std::getenv(name);
    // Only the exact text "0" turns a setting off; "00" or "no" turns it on.
    return value && *value && std::strcmp(value, "0") != 0;
}

void run_options_start() {
    // Starts from the defaults, so a repeated call keeps nothing of earlier settings or
    // command-line options.
    run_options = RunOptions{false, false, {}};
    run_options.dry_run = setting_on("PAKVERO_DRY_RUN");
    run_options.strict_answers = setting_on("PAKVERO_STRICT_ANSWERS");
    if (const char* record = std::getenv("PAKVERO_RECORD")) run_options.record_path = record;
}
