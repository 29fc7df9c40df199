/*
 * Turns the reader's characters into tokens. get_token hands out a pushed-back code if there is
 * one; otherwise next_token looks at the first character after the blanks and passes the work to
 * the routine for names, numbers, words, strings or operators. Those routines look a character or
 * two ahead and mostly put back what they do not use. Results travel through the shared lexer
 * state, so a caller copies token_text or token_number before it asks for another token.
 */
#include "script/lexer.h"

#include "runtime/alloc.h"
#include "script/reader.h"
#include "script/strings.h"
#include "script/variables.h"
#include "ui/reports.h"

#include <cstring>

LexerState lexer;

namespace {

constexpr int kSeparator = -2; // "@!": produces no token

bool next_is(DosHandle handle, int wanted) {
    int c = readch(handle, 1);
    if (c == wanted) return true;
    unreadch(c);
    return false;
}

// After the "@": the name in upper case, "@@", or the "@!" separator.
int read_at_name(DosHandle handle) {
    char* text = lexer.token_text;
    int n = 0;
    text[n++] = '@';
    text[n] = 0;
    int c = readch(handle, 1);
    if (c == '@') return kTokAtAt;
    if (c == '!') return kSeparator;
    while (c != -1 && is_alnum(c)) {
        text[n++] = char(to_upper(c));
        if (n >= kTokenTextMax) {
            text[n] = 0;
            script_error("Unterminated string");
        }
        c = readch(handle, 1);
    }
    text[n] = 0;
    if (c == '@') {
        // "@!" may end a name that letters follow directly, as in @NAME@!s.
        int d = readch(handle, 1);
        // Put back in reverse, so that the "@" is read first: in "@A@B" the second name starts
        // afresh at its own "@".
        if (d != '!') {
            unreadch(d);
            unreadch('@');
        }
    } else {
        unreadch(c);
    }
    return keyword_lookup(text, n);
}

// Letters, digits and underscores into token_text; its length, and whether the input ended in it.
int read_word(DosHandle handle, bool& ended) {
    skip_white(handle);
    ended = false;
    int n = 0;
    for (;;) {
        int c = readch(handle, 1);
        if (c == -1) {
            unreadch(-1);
            ended = true;
            break;
        }
        if (!is_alnum(c) && c != '_') {
            unreadch(c);
            break;
        }
        lexer.token_text[n++] = char(c);
        if (n == kTokenTextMax) break;
    }
    lexer.token_text[n] = 0;
    return n;
}

int read_operator(DosHandle handle, int c) {
    lexer.token_text[0] = char(c);
    lexer.token_text[1] = 0;
    switch (c) {
    case '!': return next_is(handle, '=') ? kTokNotEq : kTokBang;
    case '<': return next_is(handle, '=') ? kTokLessEq : kTokLess;
    case '>': return next_is(handle, '=') ? kTokGreaterEq : kTokGreater;
    case '&': return next_is(handle, '&') ? kTokAndAnd : kTokAmp;
    case '|': return next_is(handle, '|') ? kTokOrOr : kTokBar;
    case '=': return next_is(handle, '=') ? kTokEqEq : kTokName;
    case '[': {
        int d = readch(handle, 1); // always taken, even when the pair means nothing
        if (d == '!') return kTokNotInSet;
        if (d == '=') return kTokInSet;
        return kTokName;
    }
    case '%': return kTokPercent;
    case '\'': return kTokQuote;
    case '(': return kTokLParen;
    case ')': return kTokRParen;
    case '*': return kTokStar;
    case '+': return kTokPlus;
    case '-': return kTokMinus;
    case '/': return kTokSlash;
    case ':': return kTokColon;
    case '?': return kTokQuestion;
    case '^': return kTokCaret;
    default: return kTokName;
    }
}

} // namespace

namespace {

int next_token(DosHandle handle, Project& project, int substitute) {
    for (;;) {
        // Push-back keeps just the code. token_text and token_number are still those of the last
        // token read, so unget_token must come before anything else overwrites them.
        if (lexer.pending) {
            lexer.pending = false;
            return lexer.pending_code;
        }
        lexer.token_text[0] = 0;
        skip_white(handle);
        // The line and the line-start flag are noted after the blanks and before the first
        // character is read, so they describe where the token itself begins.
        script_reader.token_line = script_reader.line;
        bool at_line_start = script_reader.line_start != 0;
        int c = readch(handle, 1);
        if (c == -1) return kTokEnd;
        if (c == '@') {
            int code = read_at_name(handle);
            if (code == kSeparator) continue;
            return code;
        }
        // A minus directly before a digit belongs to the number: "a -3" gives a letter and -3,
        // while "a - 3" gives a letter, kTokMinus and 3.
        if (is_digit(c) || (c == '-' && is_digit(peekch(handle)))) {
            unreadch(c);
            lexer.token_number = get_number(project, handle, "Token", kNumberMin, kNumberMax);
            return kTokNumber;
        }
        if (is_letter(c)) {
            unreadch(c);
            bool ended;
            // Decided before the label test, so "C:" at the start of a line stays a letter
            // followed by a colon. A label needs at least two characters, and its colon is
            // consumed with it.
            if (read_word(handle, ended) <= 1) return kTokByte;
            if (at_line_start && next_is(handle, ':')) return kTokLabel;
            return kTokWord;
        }
        if (c == '"') {
            unreadch(c);
            char* text = get_str(handle, project, substitute);
            size_t length = std::strlen(text);
            if (length > size_t(kTokenTextMax)) script_error("String to long");
            // Copied with its NUL before the block from get_str is released.
            std::memcpy(lexer.token_text, text, length + 1);
            EMemFree(&text);
            return kTokQString;
        }
        return read_operator(handle, c);
    }
}

} // namespace

int get_token(DosHandle handle, Project& project, int substitute) {
    // Cleared first, so a token that fails midway does not leave the previous code behind.
    lexer.last_code = kTokEnd;
    lexer.last_code = next_token(handle, project, substitute);
    return lexer.last_code;
}

void unget_token(int code) {
    if (lexer.pending) script_error("diagnostic: unget_token");
    lexer.pending = true;
    lexer.pending_code = code;
}

int next_nonblank(DosHandle handle) {
    skip_white(handle);
    return readch(handle, 1);
}

int32_t get_number(Project& project, DosHandle handle, const char* name, int32_t low, int32_t high) {
    skip_white(handle);
    lexer.token_number = 0;
    int c = readch(handle, 1);
    if (c == '@') {
        unreadch(c);
        if (get_token(handle, project, 1) == kTokName) {
            Variable* var = lookup_var(project, handle, lexer.token_text, 1);
            if (var && var->type == kVarInteger) return lexer.token_number = var->int_value;
        }
        syntax_unexpected("%s", lexer.token_text);
    }
    bool negative = false;
    if (c == '-') {
        negative = true;
        c = readch(handle, 1);
    }
    uint32_t value = 0; // wraps as the 32-bit arithmetic does
    int t;
    // A leading 0 needs one character of look-ahead to tell the prefixes apart: "0x1F" gives 1 *
    // 16 + 15 = 31 and "0b101" gives 5.
    int d = c == '0' ? readch(handle, 1) : 0;
    if (d == 'x') {
        for (t = readch(handle, 1); is_hex_digit(t); t = readch(handle, 1))
            value = value * 16 + uint32_t(is_digit(t) ? t - '0' : to_upper(t) - 'A' + 10);
    } else if (d == 'b') {
        // Any hexadecimal digit is taken, with its code less 48: 0 and 1 make binary numbers.
        for (t = readch(handle, 1); is_hex_digit(t); t = readch(handle, 1))
            value = value * 2 + uint32_t(t - 48);
    } else {
        // No prefix after all: d goes back first and c after it, so the digits are read again in
        // order and "07" gives 7.
        if (c == '0') unreadch(d);
        if (!is_digit(c)) syntax_expected("a number");
        unreadch(c);
        for (t = readch(handle, 1); is_digit(t); t = readch(handle, 1))
            value = value * 10 + uint32_t(t - '0');
    }
    // The suffix is consumed. K is 1024 but M is 1000 times that, so "2K" is 2048 and "1M" is
    // 1024000.
    if (t == 'K' || t == 'k')
        value *= 1024;
    else if (t == 'M' || t == 'm')
        value *= 1024000;
    else
        unreadch(t);
    if (t == -1) return lexer.token_number = -1;
    // Negated after the suffix, so "-2K" is -2048, and in unsigned arithmetic, where wrapping is
    // well defined.
    if (negative) value = 0u - value;
    int32_t number = int32_t(value);
    if (number < low)
        script_error("%ld is too low for %s -- number must be at least %ld", long(number), name, long(low));
    if (number > high)
        script_error("%ld is too high for %s -- number may be at most %ld", long(number), name, long(high));
    return lexer.token_number = number;
}

char* get_word(DosHandle handle) {
    bool ended;
    read_word(handle, ended);
    // No copy is made, though the letters read so far remain in token_text. When some other
    // character comes before any letter, the result is an empty copy, not null.
    if (ended) return nullptr;
    char* copy = nullptr;
    __EMemPerm(&copy, lexer.token_text);
    return copy;
}
