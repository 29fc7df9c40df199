// The run's own options beyond the DOS program's switches: from the command line (--dry-run, ...) and
// from the settings PAKVERO_DRY_RUN, PAKVERO_STRICT_ANSWERS and PAKVERO_RECORD. Without them the run is
// the one the script describes.
#pragma once

#include <string>

struct RunOptions {
    bool dry_run;            // nothing is written on any drive and no program starts; the plan is shown
    bool strict_answers;     // an answer naming an item no question offers ends the run (status 3)
    std::string record_path; // the answers given are written there in the answers file's form
};
extern RunOptions run_options;

// Takes the settings from the environment; the command line may add to them afterwards.
void run_options_start();

// Whether a setting such as PAKVERO_DRY_RUN asks for its option: set, not empty and not "0".
bool setting_on(const char* name);
