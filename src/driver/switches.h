// The command line: only the first argument is looked at, and a lone argument is also the video word.
#pragma once

struct Switches {
    bool version;           // -v or /v: show the banner and stop
    bool low_memory;        // -l or /l: a small copy buffer
    const char* video_word; // the only argument, for the screen to match against its mode names; or null
};

Switches read_switches(int argc, char** argv);
