// Front-end selection and the screen log. The run starts one front end after the machine profile:
// the scripted one when PAKVERO_KEYS is set or there is no terminal, the terminal one otherwise.
// PAKVERO_SCREEN names a file, started afresh at each run, to which the 80 × 25 text of the screen is added
// at every key wait and at exit, each snapshot headed by a line that says why it was taken.
#pragma once

#include <string>

enum class FrontEnd { None, Terminal, Scripted };

// Picks and starts the front end and the screen log. A key script that cannot be used is reported on
// the standard error stream and the process ends with status 2.
void frontend_start();
// The same, with the environment given (tests): false with the message instead of ending.
bool frontend_start_with(const char* keys, const char* screen_log, bool have_terminal, std::string& error);
FrontEnd frontend_kind();

// Leaves the terminal as it was found (idempotent); the screen log is closed.
void frontend_stop();
// Around running another program on the host: give the terminal back, then take it again.
void frontend_suspend();
void frontend_resume();

// Appends a snapshot to the screen log now (nothing without a log).
void frontend_log_screen(const char* why);

// The screen text as the log writes it: 25 lines of code page 437 shown as UTF-8, trailing blanks cut.
std::string screen_snapshot();
