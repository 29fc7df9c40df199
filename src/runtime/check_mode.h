// A publisher's check of the script: the compiler reads every line, runs nothing and asks nothing;
// a report that would end the run notes the problem with its line instead, and the compiler takes up
// reading again after it. The findings go to the joining tool (platform/check_report.h).
#pragma once

#include <cstdint>

struct CheckState {
    bool active;
    unsigned long problems;
    // A hint for the next problem noted on this line of the reader (0 for none).
    unsigned long hint_line;
    char hint[120];
    // Set while a built-in is called only to read its arguments: the first argument reader it calls
    // takes the call over and ends it once the arguments are read.
    bool arguments_awaited;
    // While set, problems are noted on this line of the reader (a condition's, wherever its tokens lie).
    unsigned long pinned_line;
    // Asked before a problem is noted: true when it only follows from a block left open, which the
    // hook has noted instead.
    bool (*block_left_open)();
};
extern CheckState check_state;

// Thrown by a report during a check, caught where the compiler goes on reading.
struct CheckProblem {};
// Thrown by the argument reader of a built-in called in a check, once its arguments are read, so that
// the built-in does nothing with them.
struct CheckArgumentsRead {};

// An argument reader starts: true when it reads the arguments of a built-in called by a check.
bool check_claim_arguments();
// An argument reader that claimed the call has read everything: the call ends here.
void check_arguments_done(bool claimed);

// The reader counts the combined file's header line before the script: the publisher's line is one less.
unsigned long publisher_line(unsigned long reader_line);

// One problem at a line of the reader; the hint left for that line goes with it.
void check_note(unsigned long reader_line, const char* text);
// What the installer passes over without a word at run time: a warning, which does not stop a join.
void check_warn(unsigned long reader_line, const char* text);
// A hint for a problem that may follow on the same line (a blank after @Out, ...).
void check_hint(unsigned long reader_line, const char* hint);
// A @File entry as declared: its library, its name (wildcards allowed), its @Size (0 when none), and
// whether every run installs it (no group, option, drive size or @If decides).
void check_file(unsigned long reader_line, const char* library, const char* name, uint32_t size,
                bool certain);
