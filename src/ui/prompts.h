// Prompts and message boxes: the questions of the installation and the ways the user ends it.
#pragma once

#include <cstdint>

// 1 for Y, 0 for N; Esc ends the run. A named question may be answered by the answers file
// (ui/answers.h: "yes_no.overwrite", ...).
int ask_yes_no(int box, const char* name = nullptr);
// The same for a question a failure raised (a damaged file, a drive whose size cannot be read): the
// installation is incomplete however it ends there, so Esc ends the run as a failure too.
int ask_yes_no_after_failure(int box, const char* name);
// Both follow a failure: A and Esc end the run as one.
void ask_retry_abort(int box);       // returns only for R
int ask_abort_retry_ignore(int box); // 2 for R, 0 for I
void ask_ok_cancel(int box);         // returns only for O
void wait_for_esc(int box);
int show_and_wait(int box); // the key's character; Esc ends the run
void pause_prompt();
int poll_escape(); // always 0; Esc leads to the abort question
[[noreturn]] void terminate_run(uint8_t box);
[[noreturn]] void diag_stop(const char* text);
