/*
 * Shared helpers for blocks that mix screen text with items and ask the user for a value.
 * body_token writes the text it passes and returns the next token, and body_statement handles the
 * statements that can stand in any such block. The item readers take the string after "=", and
 * ask_answer_for gets the value from a prepared answer or from the keyboard.
 */
#include "script/input_body.h"

#include "platform/machine/answers_record.h"
#include "runtime/alloc.h"
#include "script/blocks.h"
#include "script/check_script.h"
#include "script/compiler.h"
#include "script/expressions.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/strings.h"
#include "script/variables.h"
#include "ui/answers.h"
#include "ui/edit_line.h"
#include "ui/prompts.h"
#include "ui/reports.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <cstring>
#include <string>

int body_token(DosHandle handle, Project& project) {
    // A pushed-back token was read before the characters now waiting, so it has to be returned
    // first.
    if (lexer.pending) return get_token(handle, project, 1);
    for (;;) {
        bool line_start = script_reader.line_start != 0;
        int c = readch(handle, 1);
        if (c == -1) return kTokEnd;
        if (c == '@') {
            unreadch(c);
            return get_token(handle, project, 1);
        }
        if (line_start && is_letter(c)) {
            // A word at the start of a line may be a label, which a @Goto can come back to.
            unreadch(c);
            if (get_token(handle, project, 1) == kTokLabel) {
                record_label(handle, project, lexer.token_text);
                continue;
            }
            // The word was already consumed as a token, so its text is written here instead of
            // character by character.
            for (const char* p = lexer.token_text; *p; ++p) wputc(static_cast<unsigned char>(*p));
            continue;
        }
        wputc(c);
    }
}

bool body_statement(DosHandle handle, Project& project, int code) {
    // The result is true only when block_goto says so; handled statements return false.
    if (code == kTokGoto) return block_goto(handle);
    if (code != kTokEnd) {
        if (general_statement(handle, project, code, 1)) return false;
        if (conditional(handle, project, code)) return false;
    }
    report_unexpected(code); // the end of input as "end of file"
}

int write_leading_blanks(DosHandle handle) {
    for (;;) {
        int c = readch(handle, 1);
        if (c == -1 || !is_white(c)) {
            // The first character that is not a blank, or the end of the input, is returned but
            // also put back for the next read.
            unreadch(c);
            return c;
        }
        wputc(c);
    }
}

void read_item_text(DosHandle handle, Project& project, char* out, int limit) {
    expect_text(handle, "=");
    char* text = get_str(handle, project, 1);
    std::strncpy(out, text, size_t(limit));
    // strncpy adds no end mark when the text fills the limit, so out needs limit + 1 bytes: with a
    // limit of 8, "ABCDEFGHIJ" becomes "ABCDEFGH" and takes 9.
    out[limit] = 0;
    EMemFree(&text);
}

void skip_item_text(DosHandle handle, Project& project) {
    expect_text(handle, "=");
    // The string must be read even though it is unused, or its text would be taken for the next
    // item.
    char* text = get_str(handle, project, 1);
    EMemFree(&text);
}

void ask_answer_for(const Variable& target, char* prompt, char* answer, int max_length, int char_class) {
    std::string question = "input.";
    // The key drops a leading "@": a variable named "@S1" is asked for as "input.S1".
    question += target.name && target.name[0] == '@' ? target.name + 1 : (target.name ? target.name : "");
    if (!answered_text(question.c_str(), script_reader.token_line, answer, max_length)) {
        ask_answer(prompt, answer, max_length, char_class);
        // Only an answer typed by the user is recorded, not one supplied by answered_text.
        answers_record_text(question, answer);
    }
}

void ask_answer(char* prompt, char* answer, int max_length, int char_class) {
    int row = 0, col = 0;
    get_cursor(row, col);
    set_box_centre(input_box, row, col);
    // Esc ends the run with code 0, so a caller never gets a cancelled answer back.
    if (input_field(prompt, answer, max_length, char_class) == 27) terminate_run(0);
}
