/*
 * Reads a block of variable declarations until its end keyword. A type keyword selects the
 * variable type, then declare_one reads the name, enters it in the project's variables and hands
 * over to assign for the value. Conditional keywords may stand between declarations, and a jump
 * can leave the block early.
 */
#include "runtime/alloc.h"
#include "script/assign.h"
#include "script/check_script.h"
#include "script/expressions.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/strings.h"
#include "script/variables.h"
#include "ui/reports.h"

#include <cstring>

namespace {

// The type a keyword selects. A quoted string has the code of @QString and a single letter that of
// @Byte, so those select the same types.
uint16_t declared_type(int code) {
    switch (code) {
    case kTokInteger: return kVarInteger;
    case kTokQString: return kVarQString;
    case kTokDir: return kVarDir;
    case kTokDrive: return kVarDrive;
    case kTokByte: return kVarByte;
    default: return 0;
    }
}

void declare_one(DosHandle handle, Project& project, uint16_t type) {
    expect_text(handle, "@");
    char* word = get_word(handle);
    if (!word) syntax_expected("variable identifier");
    char* name = nullptr;
    // Two bytes more than the word: one for the "@" in front, one for the terminating zero, which
    // the loop never writes and the zeroed allocation must supply.
    EMemCalloc(&name, 1, uint16_t(std::strlen(word) + 2), "@DefineVars:temp");
    name[0] = '@';
    for (size_t i = 0; word[i]; ++i) name[i + 1] = char(to_upper(static_cast<unsigned char>(word[i])));
    EMemFree(&word);
    if (lookup_var(project, handle, name, 1))
        script_error("Creating duplicate variable with the name %s", name);
    insert_var(project, name, type, 0);
    // assign is called as if the lexer had just read the name, so the text has to be in token_text
    // first.
    std::strcpy(lexer.token_text, name);
    EMemFree(&name);
    assign(handle, project, kTokName);
}

} // namespace

// Returns false at the end keyword and true as soon as block_goto returns true.
bool declare_block(DosHandle handle, Project& project) {
    for (;;) {
        int code = get_token(handle, project, 1);
        if (code == kTokEndVars) return false;
        if (code == kTokGoto) {
            if (block_goto(handle)) return true;
            continue;
        }
        if (code == kTokEnd) syntax_unexpected("End of file");
        if (uint16_t type = declared_type(code)) {
            declare_one(handle, project, type);
            continue;
        }
        if (conditional(handle, project, code)) continue;
        syntax_unexpected("%s", lexer.token_text);
    }
}
