/*
 * Reads the parenthesised arguments of a built-in call by walking a table of slots, each giving a
 * type and the address to fill. get_args reads characters and strings itself and leaves integers
 * to int_expression, after which the token that follows is put back for the next slot. Every call
 * that completes pairs check_claim_arguments with check_arguments_done, and a claimed check frees
 * its text copies between the two.
 */
#include "script/arguments.h"

#include "runtime/alloc.h"
#include "runtime/check_mode.h"
#include "script/expressions.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/strings.h"
#include "script/variables.h"
#include "ui/reports.h"

namespace {

// The token after an integer argument goes back where the next reader looks for it: a closing
// parenthesis or a plain character as text, anything else as the pending token.
void put_back_after_expression(DosHandle handle, Project& project) {
    int code = get_token(handle, project, 1);
    if (code == kTokRParen || code == kTokName)
        unreadstr(lexer.token_text);
    else
        unget_token(code);
}

void release(char*& text) {
    if (text) EMemFree(&text);
}

} // namespace

int get_args(Project& project, DosHandle handle, const ArgSlot* slots, size_t count) {
    const bool claimed = check_claim_arguments();
    char* name = nullptr;
    // The tokens read below overwrite token_text, so the messages need their own copy of the
    // function's name.
    __EMemPerm(&name, lexer.token_text);
    expect_text(handle, "(");
    bool optional = false;
    int position = 0, read = 0;
    uint32_t made = 0; // the text slots given a copy of their own
    for (size_t i = 0; i < count; ++i) {
        const ArgSlot& slot = slots[i];
        if (slot.type < kArgOptional) break;
        if (slot.type == kArgOptional) {
            optional = true;
            continue;
        }
        int c = skip_white(handle);
        // The separator is taken here, and a second comma then means an argument left out. With
        // the last two of three word slots optional, "(1,,3)" fills the first and third: the
        // branch below consumes the second comma, so the third slot starts at "3". The result is
        // 2, as the skipped slot is not counted.
        if (position > 0 && c == ',') {
            readch(handle, 1);
            c = skip_white(handle);
        }
        if (optional && c == ')') break;
        if (optional && c == ',') { // left out: the target keeps its value
            readch(handle, 1);
            ++position;
            continue;
        }
        ++position;
        switch (slot.type) {
        case kArgChar: {
            uint8_t& target = *static_cast<uint8_t*>(slot.target);
            if (c != '@') {
                target = uint8_t(readch(handle, 1));
                break;
            }
            Variable* var = nullptr;
            if (get_token(handle, project, 1) == kTokName)
                var = lookup_var(project, handle, lexer.token_text, 1);
            // The line after this test uses var, so it relies on syntax_expected not returning.
            if (!var || (var->type != kVarDrive && var->type != kVarByte))
                syntax_expected("Single letter or @Drive or @Byte variable\nfor argument %d in %s()",
                                position, name);
            target = var->char_value;
            break;
        }
        case kArgWord:
        case kArgLong: {
            int32_t value = int_expression(project, handle);
            if (slot.type == kArgWord) {
                // Only word slots are range-checked: -1 and 65536 are refused here, while a long
                // slot takes either.
                if (value < 0 || value > 65535)
                    syntax_unexpected("Argument %d in %s():\nInteger expression result %ld out of range\n"
                                      "Must be between 0 and %ld",
                                      position, name, long(value), 65535L);
                *static_cast<uint16_t*>(slot.target) = uint16_t(value);
            } else {
                *static_cast<int32_t*>(slot.target) = value;
            }
            put_back_after_expression(handle, project);
            break;
        }
        case kArgText: {
            char*& target = *static_cast<char**>(slot.target);
            if (c != '"' && c != '@')
                syntax_expected("Quoted string or @QString variable for argument %d in %s()", position, name);
            // The bit number is the slot's index, optional markers included, so the release loop
            // can use it directly. Slots left out stay unmarked, and the caller's own value in
            // them is not freed.
            if (i < 32) made |= 1u << i;
            if (c == '"') {
                target = get_str(handle, project, 1);
                break;
            }
            Variable* var = nullptr;
            if (get_token(handle, project, 1) == kTokName)
                var = lookup_var(project, handle, lexer.token_text, 1);
            if (!var || var->type != kVarQString)
                syntax_expected("Unquoted string constant or @QString variable\nfor argument %d in %s()",
                                position, name);
            target = nullptr;
            __EMemPerm(&target, var->text ? var->text : "");
            break;
        }
        default: break;
        }
        ++read;
    }
    skip_white(handle);
    expect_text(handle, ")");
    EMemFree(&name);
    if (claimed) {
        // A check hands nothing over: the texts read are given back before the call ends.
        for (size_t i = 0; i < count && i < 32; ++i)
            if (made & (1u << i)) release(*static_cast<char**>(slots[i].target));
    }
    check_arguments_done(claimed);
    return read;
}

void get_optional_empty_args(Project& project, DosHandle handle) {
    if (skip_white(handle) == '(') {
        get_args(project, handle, nullptr, 0);
        return;
    }
    // Without a list the claim is still made and completed, as get_args does for "()".
    check_arguments_done(check_claim_arguments());
}
