/*
 * Asks for the installation directory and stores it in a directory variable. get_subdir finds the
 * target, reads the block for a prompt and a default, then takes the answer from the answers file
 * or the user, starting from the variable's current text. Both kinds of answer pass through
 * shape_answer before they are stored, while the one recorded for later is as the user typed it.
 */
#include "script/input_subdir.h"

#include "platform/machine/answers_record.h"
#include "runtime/alloc.h"
#include "script/blocks.h"
#include "script/input_body.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/variables.h"
#include "ui/answers.h"
#include "ui/edit_line.h"
#include "ui/reports.h"
#include "ui/screen.h"

#include <cstring>

namespace {

constexpr int kTrimBufferSize = 255;
char* g_trim_buffer = nullptr;

void upper_case(char* text) {
    for (; *text; ++text) *text = char(to_upper(static_cast<unsigned char>(*text)));
}

// The target named where the body begins, or null. Any other name goes back to be read as body text;
// a built-in function named there has run.
Variable* opening_target(DosHandle handle, Project& project) {
    if (write_leading_blanks(handle) != '@') return nullptr;
    int code = get_token(handle, project, 1);
    if (code != kTokName) {
        unreadstr(code == kTokAtAt ? "@@" : lexer.token_text);
        return nullptr;
    }
    Variable* var = find_var(lexer.token_text);
    // find_var has shown the type first, so a name of another kind can still be pushed back as
    // text.
    if (var && var->type == kVarDir) return lookup_var(project, handle, lexer.token_text, 1);
    if (var && (var->flags & kVarFunction)) {
        lookup_var(project, handle, lexer.token_text, 1);
        return nullptr;
    }
    unreadstr(lexer.token_text);
    return nullptr;
}

// The answer as the directory of the installation: upper case, one leading and one closing
// backslash, no blanks around it.
void shape_answer(char* answer) {
    // "  tools " becomes "  TOOLS", then "  TOOLS\", "TOOLS\" and at last "\TOOLS\". Empty or
    // blank input ends as a single "\". The buffer must have room for two characters more than the
    // input.
    upper_case(answer);
    size_t n = std::strlen(answer);
    while (n > 0 && is_white(static_cast<unsigned char>(answer[n - 1]))) --n;
    answer[n] = 0;
    if (n == 0 || answer[n - 1] != '\\') {
        answer[n++] = '\\';
        answer[n] = 0;
    }
    size_t lead = 0;
    while (is_white(static_cast<unsigned char>(answer[lead]))) ++lead;
    // The count includes the closing null; memmove is needed because source and target overlap.
    std::memmove(answer, answer + lead, n - lead + 1);
    if (answer[0] != '\\') {
        std::memmove(answer + 1, answer, std::strlen(answer) + 1);
        answer[0] = '\\';
    }
}

} // namespace

char* trim_dir(const char* text) {
    if (!text) return nullptr;
    if (!g_trim_buffer) EMemCalloc(&g_trim_buffer, 1, kTrimBufferSize, "trim_dir");
    std::strncpy(g_trim_buffer, text, kTrimBufferSize - 1);
    // strncpy writes no null when the text fills the space.
    g_trim_buffer[kTrimBufferSize - 1] = 0;
    size_t n = std::strlen(g_trim_buffer);
    if (n > 1 && g_trim_buffer[n - 1] == '\\') g_trim_buffer[n - 1] = 0;
    return g_trim_buffer;
}

void trim_dir_reset() {
    g_trim_buffer = nullptr;
}

bool get_subdir(DosHandle handle, Project& project) {
    Variable* target = opening_target(handle, project);
    if (!target) target = project.subdir_var ? project.subdir_var : get_var(project, "@SUBDIR");
    char prompt[kPromptMax + 1] = " Please Enter The Subdirectory Name: ";
    for (;;) {
        int code = body_token(handle, project);
        if (code == kTokEndSubdir) break;
        if (code == kTokPrompt) {
            read_item_text(handle, project, prompt, kPromptMax);
        } else if (code == kTokDefault) {
            char value[kAnswerMax + 1];
            read_item_text(handle, project, value, kAnswerMax);
            upper_case(value);
            // A default replaces the variable's value at once, so the field below opens with it
            // even if the variable was set before.
            set_var_text(*target, value);
        } else if (body_statement(handle, project, code)) {
            return true;
        }
    }
    // Room for the edited text and the two backslashes the answer may gain.
    char answer[kAnswerMax + 3];
    const char* shown = target->text && target->text[0] ? trim_dir(target->text) : "\\";
    // Copied out of trim_dir's shared buffer, since the field edits the text in place; at most 99
    // characters are offered.
    std::strncpy(answer, shown, kPromptMax);
    answer[kPromptMax] = 0;
    if (!answered_text("subdir", script_reader.token_line, answer, kAnswerMax)) {
        ask_answer(prompt, answer, kAnswerMax, kClassDir);
        answers_record_text("subdir", answer);
    }
    shape_answer(answer);
    set_var_text(*target, answer);
    clear_window();
    return false;
}
