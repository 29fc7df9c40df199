// The command line: the DOS program's switches, of which only the first argument is looked at and a lone
// argument is also the video word, and the options of our own, which begin with "--" and are taken out
// before the switches are read.
#pragma once

struct Switches {
    bool version;           // -v or /v: show the banner and stop
    bool low_memory;        // -l or /l: a small copy buffer
    const char* video_word; // the only argument, for the screen to match against its mode names; or null
    bool help;              // --help
    bool short_version;     // --version
    bool dry_run;           // --dry-run
    bool strict_answers;    // --strict-answers
    const char* uninstall;  // --uninstall LOG: the run record to undo; or null
    const char* missing;    // an option that lacks its value; or null
};

Switches read_switches(int argc, char** argv);
