// Token codes and the keyword table. A keyword's token code is its index in the table, so one table
// serves the lexer (matching @-names) and every message that prints a keyword.
#pragma once

#include <cstdint>

// Codes the lexer returns besides the keyword indexes. Several literal kinds reuse the code of the
// keyword that names their type (a quoted string is @QString's code, a single letter @Byte's).
enum Token : int {
    kTokEnd = -1, // end of input
    kTokName = 0, // @-name that is not a keyword, or a character that is no token
    kTokCls = 1,
    kTokCrc = 2,
    kTokDefineDisk = 3,
    kTokDefineProject = 4,
    kTokDesc = 5,
    kTokEndDisk = 6,
    kTokEndGroups = 7,
    kTokEndOutDrive = 8,
    kTokEndProject = 9,
    kTokEndSubdir = 10,
    kTokEndFinish = 11,
    kTokEndWelcome = 12,
    kTokFile = 13,
    kTokGetGroups = 14,
    kTokGetOutDrive = 15,
    kTokGetSubdir = 16,
    kTokGroup = 17,
    kTokLabelKeyword = 18,
    kTokOut = 21,
    kTokOut0K = 22,
    kTokOut128K = 23,
    kTokOut360K = 24,
    kTokOut512K = 25,
    kTokOut720K = 26,
    kTokAtAt = 27, // "@@": a literal "@"
    kTokOut1M = 28,
    kTokOut1440K = 29,
    kTokOut5M = 30,
    kTokOut10M = 31,
    kTokOut20M = 32,
    kTokOut30M = 33,
    kTokPause = 35,
    kTokPrompt = 36,
    kTokSelect = 37,
    kTokSet = 38,
    kTokFinish = 40,
    kTokWelcome = 43,
    kTokWord = 44,   // a letter followed by letters, digits or underscores
    kTokNumber = 45, // value in token_number
    kTokSize = 46,
    kTokMacro = 47,
    kTokSetMacro = 48,
    kTokAppendTo = 49,
    kTokDecompress = 50,
    kTokExecute = 52,
    kTokVerify = 53,
    kTokBeginLib = 54,
    kTokEndLib = 55,
    kTokOutAbs = 56,
    kTokRequires = 57,
    kTokChDir = 58,
    kTokChDrive = 59,
    kTokGetOption = 60,
    kTokOption = 61,
    kTokEndOption = 62,
    kTokTitlePause = 63,
    kTokUnusedToken = 64,
    kTokScriptSize = 65,
    kTokPath = 66,
    kTokFiles = 67,
    kTokBuffers = 68,
    kTokShell = 69,
    kTokLastDrive = 70,
    kTokBreak = 71,
    kTokStacks = 72,
    kTokOn = 73,
    kTokOff = 74,
    kTokSetAutoexec = 75,
    kTokEndAutoexec = 76,
    kTokSetConfig = 77,
    kTokEndConfig = 78,
    kTokVerbatim = 79,
    kTokDevice = 80,
    kTokHardDisk = 81,
    kTokOverwrite = 82,
    kTokAskOverwrite = 83,
    kTokDiskProto = 84,
    kTokScreenProto = 85,
    kTokTerse = 86,
    kTokCheckBox = 87,
    kTokIf = 88,
    kTokElseIf = 89,
    kTokElse = 90,
    kTokEndIf = 91,
    kTokNoOverwrite = 101,
    kTokAbort = 102,
    kTokDisplay = 115,
    kTokEndDisplay = 116,
    kTokInteger = 117,
    kTokDir = 118,
    kTokDrive = 119,
    kTokQString = 120, // also: a quoted string, its text in token_text
    kTokDefineVars = 121,
    kTokEndVars = 122,
    kTokDefault = 123,
    kTokSuppress = 124,
    kTokFormat = 125,
    kTokByte = 126, // also: a single letter
    kTokGetString = 127,
    kTokEndString = 128,
    kTokGetInteger = 129,
    kTokEndInteger = 130,
    kTokF = 131,
    kTokS = 132,
    kTokO = 133,
    kTokA = 134,
    kTokGetQString = 135,
    kTokGetDir = 136,
    kTokChain = 141,
    kTokRmDir = 145,
    kTokGoto = 148,
    kTokLabel = 149, // a word at the very start of a line followed by ":"
    kTokGetCwd = 151,
    kTokSetReplace = 152,
    kTokSetAppend = 153,
    kTokSetPrepend = 154,
    kTokBeginPatch = 159,
    kTokEndPatch = 160,
    kTokSimulate = 161,
    kTokEndSimulate = 162,

    // Operators; their token text is their first character.
    kTokSlash = 292,
    kTokStar = 293,
    kTokPercent = 294,
    kTokPlus = 295,
    kTokMinus = 296,
    kTokGreater = 297,
    kTokLess = 298,
    kTokGreaterEq = 299,
    kTokLessEq = 300,
    kTokNotEq = 301,
    kTokEqEq = 302,
    kTokAmp = 303,
    kTokCaret = 304,
    kTokBar = 305,
    kTokAndAnd = 306,
    kTokOrOr = 307,
    kTokLParen = 308,
    kTokRParen = 309,
    kTokInSet = 310,    // [=
    kTokQuote = 311,    // '
    kTokNotInSet = 312, // [!
    kTokBang = 313,
    kTokQuestion = 314,
    kTokColon = 315,
};

// Classes of table entries.
constexpr uint8_t kClassKindName = 0;  // names a token kind (STRING, NUMBER)
constexpr uint8_t kClassExprStart = 1; // begins an integer expression; no entry carries it
constexpr uint8_t kClassKeyword = 5;
constexpr uint8_t kClassAtAt = 6;
constexpr uint8_t kClassSelection = 7; // @Group, @Option
constexpr uint8_t kClassUnused = 9;

struct KeywordEntry {
    const char* text; // upper case, null for an unused code
    uint8_t length;   // compared against the length of the word read
    uint8_t klass;
};

constexpr int kKeywordCount = 165;
extern const KeywordEntry KeywordTable[kKeywordCount];

// The keyword's text, or "" for a code without one or outside the table.
const char* keyword_text(int code);
// The class of a code; kClassUnused for a code outside the table.
uint8_t keyword_class(int code);
// The token code of an upper-case @-name (after aliases), or kTokName when it is no keyword.
int keyword_lookup(const char* name, int length);
