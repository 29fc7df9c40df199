// The questions of the run answered from the answers file (PAKVERO_ANSWERS, platform/answers_file.h),
// by name: "drive", "subdir", "input.NAME", "yes_no.overwrite", ... Each helper says whether the file
// answered; an answer taken is noted in the screen log with the screen it answers. A question the file
// does not answer is asked as usual when a key script is set too, and otherwise ends the run with exit
// status 3 and a message naming the question and its script line (0: none). Without the file every
// question is asked.
#pragma once

#include <cstdint>

// A text answer into buffer (max_length characters and a NUL).
bool answered_text(const char* question, uint32_t line, char* buffer, int max_length);
// The item whose key or text the answer names; -1 when the question is to be asked. An answer that
// names no item ends the run as a missing one does.
int answered_choice(const char* question, uint32_t line, char* const* items, const char* const* keys,
                    int count);
// The items the answer names are marked, all others cleared.
bool answered_marks(const char* question, uint32_t line, char* const* items, const char* const* keys,
                    int count, bool* marks);
// 1 for yes, 0 for no, -1 when the question is to be asked.
int answered_yes_no(const char* question);

// True when the answers file runs the installation alone (no key script): a wait for a key that asks
// nothing (a pause, a message box) then passes at once, noted in the screen log with its screen.
bool pass_key_wait(const char* what);

// With strict answers (--strict-answers, PAKVERO_STRICT_ANSWERS): an answer naming an item that no block
// of its question offered ends the run with exit status 3, naming the answer, the question and the
// script line of the last block that did not offer it. Called once the script has asked its questions,
// before anything is installed.
void check_strict_answers();
