/*
 * Asks the user for a line of text and stores it in a string variable the script names. get_string
 * finds the variable through named_target, reads the body up to its end keyword for a prompt and a
 * starting answer, then asks and stores the reply.
 */
#include "runtime/alloc.h"
#include "script/blocks.h"
#include "script/input_body.h"
#include "script/input_text.h"
#include "script/lexer.h"
#include "script/variables.h"
#include "ui/edit_line.h"
#include "ui/reports.h"
#include "ui/screen.h"

#include <cstring>

Variable* named_target(DosHandle handle, Project& project, uint16_t type, const char* what) {
    write_leading_blanks(handle);
    if (get_token(handle, project, 1) != kTokName) syntax_expected("%s", what);
    Variable* var = lookup_var(project, handle, lexer.token_text, 1);
    if (!var || var->type != type) syntax_unexpected("%s", lexer.token_text);
    return var;
}

bool get_string(DosHandle handle, Project& project) {
    Variable* target = named_target(handle, project, kVarQString, "a string variable name");
    char prompt[kPromptMax + 1] = " Enter Text: ";
    char answer[kAnswerMax + 1] = "";
    // The variable's present text is the starting answer until a @Default in the body replaces it.
    // strncpy adds no NUL when the text fills its count, so one is set by hand.
    if (target->text) {
        std::strncpy(answer, target->text, kAnswerMax);
        answer[kAnswerMax] = 0;
    }
    for (;;) {
        int code = body_token(handle, project);
        if (code == kTokEndString) break;
        if (code == kTokPrompt)
            read_item_text(handle, project, prompt, kPromptMax);
        else if (code == kTokDefault)
            read_item_text(handle, project, answer, kAnswerMax);
        else if (body_statement(handle, project, code))
            return true;
    }
    ask_answer_for(*target, prompt, answer, kAnswerMax, kClassAny);
    set_var_text(*target, answer);
    clear_window();
    return false;
}
