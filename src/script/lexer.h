// The lexer: tokens out of the reader's characters, one token of push-back, the range-checked number
// reader and the identifier reader.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"
#include "script/keywords.h"

#include <cstdint>

constexpr int kTokenTextMax = 1500; // characters, without the NUL

// The texts of the last token, shared and overwritten by every token; callers copy what they keep.
struct LexerState {
    char token_text[kTokenTextMax + 1];
    int32_t token_number;
    int pending_code;
    bool pending;
    int last_code; // the code get_token returned last (a check resumes by it)
};
extern LexerState lexer;

constexpr int32_t kNumberMin = -2147483647;
constexpr int32_t kNumberMax = 2147483647;

int get_token(DosHandle handle, Project& project, int substitute);
void unget_token(int code);
int next_nonblank(DosHandle handle);
int32_t get_number(Project& project, DosHandle handle, const char* name, int32_t low, int32_t high);
// A registered copy of the word (also left in token_text), or null when the input ended inside it.
char* get_word(DosHandle handle);

// The operator level of a binary operator code, 0 for any other code.
constexpr int operator_level(int code) {
    switch (code) {
    case kTokStar:
    case kTokSlash:
    case kTokPercent: return 3;
    case kTokPlus:
    case kTokMinus: return 4;
    case kTokLess:
    case kTokGreater:
    case kTokLessEq:
    case kTokGreaterEq: return 6;
    case kTokEqEq:
    case kTokNotEq: return 7;
    case kTokAmp: return 8;
    case kTokCaret: return 9;
    case kTokBar: return 10;
    case kTokInSet:
    case kTokNotInSet: return 11;
    case kTokAndAnd: return 12;
    case kTokOrOr: return 13;
    case kTokQuestion: return 14;
    default: return 0;
    }
}
