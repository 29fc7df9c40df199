// What the question blocks share: the body, whose plain text is written to the current window while it
// is read and whose other statements go to the general and conditional handlers; the prompt and default
// items; and the answer field placed after the body's text.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"

struct Variable;

constexpr int kPromptMax = 99;  // characters of a prompt; longer ones are cut
constexpr int kAnswerMax = 255; // characters of a text answer

// The next token of the body; the plain characters before it are written to the current window.
int body_token(DosHandle handle, Project& project);
// A body token that is none of the block's own items: @Goto is pushed back (true: leave the block);
// the end of input stops the run; anything else goes to the statement handlers or is not expected.
bool body_statement(DosHandle handle, Project& project, int code);
// Writes the blanks at the start of the body; returns the next character, which stays unread.
int write_leading_blanks(DosHandle handle);

// "=" and a quoted text, cut to limit characters, into out (limit + 1 bytes).
void read_item_text(DosHandle handle, Project& project, char* out, int limit);
// "=" and a quoted text, read and dropped.
void skip_item_text(DosHandle handle, Project& project);

// The input field under the prompt, placed at the cursor; Esc ends the run.
void ask_answer(char* prompt, char* answer, int max_length, int char_class);
// The same for the block that sets target: the answers file's "input.NAME" answers it when it can.
void ask_answer_for(const Variable& target, char* prompt, char* answer, int max_length, int char_class);
