#include "builtins/builtin_args.h"

#include "runtime/alloc.h"
#include "runtime/check_mode.h"
#include "script/arguments.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/strings.h"
#include "ui/reports.h"

char* get_bare_or_listed_text(Project& project, DosHandle handle) {
    if (skip_white(handle) == '"') {
        const bool claimed = check_claim_arguments();
        char* text = get_str(handle, project, 1);
        if (claimed) release_text(text);
        check_arguments_done(claimed);
        return text;
    }
    char* text = nullptr;
    get_args(project, handle, {arg_text(text)});
    return text;
}

// The letter form: "(" ch ")", an @Drive variable, or a letter written straight after the name.
int letter_argument(Project& project, DosHandle handle, const Variable& self) {
    const bool claimed = check_claim_arguments();
    int c = skip_white(handle);
    int letter;
    if (c == '(') {
        uint8_t ch = 0;
        get_args(project, handle, {arg_char(ch)});
        letter = ch;
    } else if (c == '@') {
        Variable* var = nullptr;
        if (get_token(handle, project, 1) == kTokName) var = lookup_var(project, handle, lexer.token_text, 1);
        if (!var || var->type != kVarDrive)
            syntax_unexpected("%s as argument for %s", lexer.token_text, self.name);
        letter = var->char_value;
    } else {
        letter = readch(handle, 1);
    }
    if (!is_letter(letter)) syntax_unexpected("%c as an argument for %s", letter, self.name);
    check_arguments_done(claimed);
    return to_upper(letter);
}

char* get_upper_text(Project& project, DosHandle handle) {
    char* text = nullptr;
    get_args(project, handle, {arg_text(text)});
    upcase(text);
    return text;
}

void upcase(char* text) {
    // Going through unsigned char keeps bytes above 127 from reaching to_upper as negative
    // numbers.
    for (; text && *text; ++text) *text = static_cast<char>(to_upper(static_cast<unsigned char>(*text)));
}

void release_text(char*& text) {
    if (text) EMemFree(&text);
}
