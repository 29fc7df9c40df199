#include "runtime/check_mode.h"
#include "script/check_script.h"
#include "script/compiler.h"
#include "script/expressions.h"
#include "script/keywords.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/strings.h"
#include "ui/reports.h"

namespace {

// Skips to the @EndIf that closes the block at the current depth; nested blocks are counted, not
// recursed into, so no depth of nesting can exhaust the stack.
void skip_to_end_if(DosHandle handle, Project& project) {
    int depth = 1;
    while (depth > 0) {
        int code = get_token(handle, project, 0);
        if (code == kTokEnd) syntax_unexpected("end of file");
        if (code == kTokIf)
            ++depth;
        else if (code == kTokEndIf)
            --depth;
    }
}

int32_t condition(DosHandle handle, Project& project) {
    expect_text(handle, "(");
    int32_t value = int_expression(project, handle);
    int close = get_token(handle, project, 1);
    if (close != kTokRParen) unget_token(close); // the ")" may be left out
    return value;
}

} // namespace

void parse_if(DosHandle handle, Project& project) {
    for (;;) {
        if (condition(handle, project) != 0) return;
        // A false branch: read on, executing nothing, to the next branch of this block.
        for (;;) {
            int code = get_token(handle, project, 0);
            if (code == kTokEnd) syntax_unexpected("end of file");
            if (code == kTokIf)
                skip_to_end_if(handle, project);
            else if (code == kTokElse || code == kTokEndIf)
                return;
            else if (code == kTokElseIf)
                break;
        }
    }
}

void skip_if_block(DosHandle handle, Project& project) {
    skip_to_end_if(handle, project);
}

// In a check a condition's problems are named on the line of its keyword, wherever its tokens lie. A
// condition cut short by the keyword that follows it leaves that keyword to be read, so that the
// block around it is not reported as well.
static void check_condition(DosHandle handle, Project& project) {
    const uint32_t line = script_reader.token_line;
    check_state.pinned_line = line;
    try {
        condition(handle, project);
    } catch (const CheckProblem&) {
        check_state.pinned_line = 0;
        const int code = lexer.last_code;
        const bool keyword = code == kTokEndIf || code == kTokElse || code == kTokElseIf || code == kTokIf ||
                             closing_keyword(code) != 0 || is_closing(code);
        if (!keyword || lexer.pending || script_reader.token_line <= line) throw;
        unget_token(code);
        return;
    }
    check_state.pinned_line = 0;
}

// A check reads every branch in turn, each condition included, as if each were the one taken.
static int check_conditional(DosHandle handle, Project& project, int code) {
    switch (code) {
    case kTokIf:
        check_if_opened();
        check_condition(handle, project);
        return 1;
    case kTokElseIf:
        if (script_check.if_depth == 0) syntax_unexpected("@ElseIf");
        check_if_branch();
        check_condition(handle, project);
        return 1;
    case kTokElse:
        if (script_check.if_depth == 0) syntax_unexpected("@Else");
        check_if_branch();
        return 1;
    case kTokEndIf: check_if_closed(); return 1;
    default: return 0;
    }
}

int conditional(DosHandle handle, Project& project, int code) {
    if (check_state.active) return check_conditional(handle, project, code);
    switch (code) {
    case kTokIf: parse_if(handle, project); return 1;
    case kTokElseIf:
    case kTokElse: skip_if_block(handle, project); return 1; // the branch that ran is finished
    case kTokEndIf: return 1;
    default: return 0;
    }
}
