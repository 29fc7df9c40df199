/*
 * Carries out an assignment to a script variable. assign makes sure that "=" follows and that the
 * variable may be set, then passes the first character of the value to the routine for the
 * variable's type. That routine tells another variable, an expression or a literal apart by this
 * character, which is still unread, and stores the converted result in the Variable. Text
 * variables own their text, so an assignment always stores a fresh copy.
 */
#include "script/assign.h"

#include "files/drive_table.h"
#include "runtime/alloc.h"
#include "script/expressions.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/strings.h"
#include "script/variables.h"
#include "ui/reports.h"

#include <cstring>

namespace {

// The variable an "@" on the right-hand side names; type checks are the caller's.
Variable* source_variable(DosHandle handle, Project& project) {
    if (get_token(handle, project, 1) != kTokName) syntax_unexpected("%s", lexer.token_text);
    return lookup_var(project, handle, lexer.token_text, 1);
}

// "(" expression ")"; the closing token is taken unchecked.
int32_t parenthesised(DosHandle handle, Project& project) {
    expect_text(handle, "(");
    int32_t value = int_expression(project, handle);
    get_token(handle, project, 1);
    return value;
}

// Serves both @Integer and @Byte targets. Each can take its value from a variable of the other
// type, since the value passes through 32 bits.
void assign_number(DosHandle handle, Project& project, Variable& var, int c) {
    int32_t value;
    if (c == '@') {
        Variable* from = source_variable(handle, project);
        if (!from || (from->type != kVarInteger && from->type != kVarByte))
            syntax_expected("An @Integer or @Byte type");
        value = from->type == kVarInteger ? from->int_value : from->char_value;
    } else if (c == '(') {
        value = parenthesised(handle, project);
    } else if (is_digit(c) || c == '-') {
        value = get_number(project, handle, var.name, kNumberMin, kNumberMax);
    } else {
        syntax_unexpected("Character '%c'in rvalue for @Integer assignment", c);
    }
    // A @Byte keeps the low eight bits without a range check: 300 is stored as 44.
    if (var.type == kVarInteger)
        var.int_value = value;
    else
        var.char_value = uint8_t(value);
}

void assign_text(DosHandle handle, Project& project, Variable& var, int c) {
    char* value = nullptr;
    if (c == '@') {
        Variable* from = source_variable(handle, project);
        if (!from) syntax_unexpected("%s", lexer.token_text);
        // An @Dir target accepts an @Dir or @QString source, an @QString target only another
        // @QString.
        bool dir = var.type == kVarDir;
        if (from->type != kVarQString && !(dir && from->type == kVarDir))
            syntax_expected(dir ? "@Dir or @QString type variable" : "@QString type variable");
        __EMemPerm(&value, from->text ? from->text : "");
    } else {
        value = get_str(handle, project, 1);
    }
    // normalise_dir returns a separate copy, so the text as read is freed here and only the normal
    // form is kept.
    if (var.type == kVarDir) {
        char* normal = normalise_dir(value);
        EMemFree(&value);
        value = normal;
    }
    // The old text goes only after the new one has been copied. In @X = @X source and target are
    // the same variable, and freeing earlier would copy from released memory.
    if (var.text) EMemFree(&var.text);
    var.text = value;
}

void assign_drive(DosHandle handle, Project& project, Variable& var, int c) {
    int letter;
    if (is_letter(c)) {
        letter = to_upper(readch(handle, 1));
    } else if (c == '(') {
        // Only the low eight bits of the expression count, taken as a character code: (67) gives
        // "C".
        letter = to_upper(parenthesised(handle, project) & 0xFF);
    } else if (c == '@') {
        Variable* from = source_variable(handle, project);
        if (!from || (from->type != kVarDrive && from->type != kVarByte)) syntax_expected("A drive variable");
        letter = from->char_value;
    } else {
        syntax_expected("A drive letter or a legal drive specifier");
    }
    // The output drive moves down to a drive the machine has; below A: it stops at "@".
    if (&var == project.outdrive_var && letter >= 'A') {
        while (letter >= 'A' && !drive_is_present(char(letter))) --letter;
    }
    // An output drive given as F on a machine with just A, B and C arrives here as "C". "@" is the
    // character before "A", where the search ends when no drive is found.
    var.char_value = uint8_t(letter);
}

} // namespace

// Example: " c:games\new ;x" loses its leading blank, is cut at the blank after "new", loses "c:"
// and comes back as "\GAMES\NEW\". The caller frees the result.
char* normalise_dir(const char* text) {
    size_t n = std::strlen(text);
    char* work = nullptr;
    // Three bytes more than the text: a leading backslash, a closing one and the terminator. "A"
    // becomes "\A\", four bytes with its zero.
    EMemCalloc(&work, 1, uint16_t(n + 3), "assignmt");
    const char* p = text;
    while (is_white(static_cast<unsigned char>(*p))) ++p;
    size_t length = 0;
    while (p[length] && !is_white(static_cast<unsigned char>(p[length])) && p[length] != ';') ++length;
    const char* start = p;
    if (length >= 2 && start[1] == ':') {
        start += 2;
        length -= 2;
    }
    size_t out = 0;
    // Empty text, or a drive alone such as "C:", becomes the root "\". From here on work holds at
    // least one character, so the look at work[out - 1] stays inside the buffer.
    if (length == 0 || start[0] != '\\') work[out++] = '\\';
    for (size_t i = 0; i < length; ++i) work[out++] = char(to_upper(static_cast<unsigned char>(start[i])));
    if (work[out - 1] != '\\') work[out++] = '\\';
    work[out] = 0;
    char* copy = nullptr;
    __EMemPerm(&copy, work);
    EMemFree(&work);
    return copy;
}

int assign(DosHandle handle, Project& project, int code) {
    // peek_next leaves the character unread and token_text is untouched, so after this 0 the
    // caller can still offer the token to another handler.
    if (code != kTokName || peek_next(handle) != '=') return 0;
    Variable* var = lookup_var(project, handle, lexer.token_text, 1);
    if (!var) script_error("Illegal variable reference: \"%s\"", lexer.token_text);
    // A read-only variable can be set only while SIMULATE is not zero, and then only if it also
    // carries kVarSimSettable.
    if (var->flags & kVarReadOnly) {
        bool simulating = get_var(project, "SIMULATE")->int_value != 0;
        if (!simulating || !(var->flags & kVarSimSettable))
            syntax_unexpected("Setting read-only variable %s", var->name);
    }
    expect_text(handle, "=");
    int c = skip_white(handle);
    switch (var->type) {
    case kVarInteger:
    case kVarByte: assign_number(handle, project, *var, c); break;
    case kVarQString:
    case kVarDir: assign_text(handle, project, *var, c); break;
    case kVarDrive: assign_drive(handle, project, *var, c); break;
    default: return 0; // actions and labels take no value
    }
    return 1;
}
