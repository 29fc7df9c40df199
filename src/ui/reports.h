// The reports that end the run when the script is wrong or the program cannot go on, and the notice
// that returns. The last-resort report for failed memory or screen is fatal_stop (runtime/fatal.h).
#pragma once

#include "runtime/fatal.h"

// Where the script is being read, for the syntax reports: its file name and line; with token_line the
// line where the last token began, as a check names it. The script reader installs it; until then the
// reports name no file and line 0.
using ScriptPlace = void (*)(const char** file, unsigned long* line, bool token_line);
void set_script_place(ScriptPlace place);
// Whether the run is reading the script (compiling it or its closing block): a failure then names the
// script's line outside the screen too.
void set_reading_script(bool reading);
// The line of the publisher's script that a failure names: the one a check would name, while the script
// is being read; 0 once the installation has left it.
unsigned long failure_script_line();

// The message in the error box, Esc, exit status 1.
[[noreturn]] void script_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The message in the notice box, any key (Esc ends the run); returns.
void script_notice(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "SCRIPT FILE: ... LINE: ... SYNTAX ERROR:", the text in quotes, and the verdict.
[[noreturn]] void syntax_unexpected(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void syntax_expected(const char* format, ...) __attribute__((format(printf, 1, 2)));

// During a check (runtime/check_mode.h): notes the problem at the reader's line and throws CheckProblem.
[[noreturn]] void check_stop(const char* text);

constexpr int kScriptErrorSize = 500;
constexpr int kSyntaxErrorSize = 600;

// Lines in the error box (null for an empty one), then Esc; returns.
void report_lines(const char* const* lines, int count);
