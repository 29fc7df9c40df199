/*
 * Turns the @-words of a script into token codes and gives back the text and class that belong to
 * a code. The table's position is the code, and an index built from it at compile time groups the
 * codes by word length, so a lookup compares just the few words of the right length. Words that
 * stand for another are replaced at the end of the lookup, so its callers receive the code of the
 * main word. Compile-time checks tie the table's lengths and positions to the token constants.
 * Nothing here changes while the program runs.
 */
#include "script/keywords.h"

#include <array>
#include <cstring>

// Indexed by token code. Two entries carry a length that never equals their text's, so those words
// are read as plain names: @UnusedToken and @Shell. Entries 0, 44 and 45 cannot match either (no "@");
// they give the words that messages print for names and for the word and number kinds.
constexpr KeywordEntry KeywordTable[kKeywordCount] = {
    {"INVALID KEYWORD", 15, kClassUnused}, // 0
    {"@CLS", 4, kClassKeyword},            // 1
    {"@CRC", 4, kClassKeyword},            // 2
    {"@DEFINEDISK", 11, kClassKeyword},    // 3
    {"@DEFINEPROJECT", 14, kClassKeyword}, // 4
    {"@DESC", 5, kClassUnused},            // 5
    {"@ENDDISK", 8, kClassKeyword},        // 6
    {"@ENDGROUPS", 10, kClassKeyword},     // 7
    {"@ENDOUTDRIVE", 12, kClassKeyword},   // 8
    {"@ENDPROJECT", 11, kClassKeyword},    // 9
    {"@ENDSUBDIR", 10, kClassKeyword},     // 10
    {"@ENDFINISH", 10, kClassKeyword},     // 11
    {"@ENDWELCOME", 11, kClassKeyword},    // 12
    {"@FILE", 5, kClassKeyword},           // 13
    {"@GETGROUPS", 10, kClassKeyword},     // 14
    {"@GETOUTDRIVE", 12, kClassKeyword},   // 15
    {"@GETSUBDIR", 10, kClassKeyword},     // 16
    {"@GROUP", 6, kClassSelection},        // 17
    {"@LABEL", 6, kClassKeyword},          // 18
    {nullptr, 0, kClassUnused},            // 19
    {nullptr, 0, kClassUnused},            // 20
    {"@OUT", 4, kClassKeyword},            // 21
    {"@OUT0K", 6, kClassKeyword},          // 22
    {"@OUT128K", 8, kClassKeyword},        // 23
    {"@OUT360K", 8, kClassKeyword},        // 24
    {"@OUT512K", 8, kClassKeyword},        // 25
    {"@OUT720K", 8, kClassKeyword},        // 26
    {"@@", 2, kClassAtAt},                 // 27
    {"@OUT1M", 6, kClassKeyword},          // 28
    {"@OUT1440K", 9, kClassKeyword},       // 29
    {"@OUT5M", 6, kClassKeyword},          // 30
    {"@OUT10M", 7, kClassKeyword},         // 31
    {"@OUT20M", 7, kClassKeyword},         // 32
    {"@OUT30M", 7, kClassKeyword},         // 33
    {nullptr, 0, kClassUnused},            // 34
    {"@PAUSE", 6, kClassKeyword},          // 35
    {"@PROMPT", 7, kClassKeyword},         // 36
    {"@SELECT", 7, kClassKeyword},         // 37
    {"@SET", 4, kClassKeyword},            // 38
    {nullptr, 0, kClassUnused},            // 39
    {"@FINISH", 7, kClassKeyword},         // 40
    {nullptr, 0, kClassUnused},            // 41
    {nullptr, 0, kClassUnused},            // 42
    {"@WELCOME", 8, kClassKeyword},        // 43
    {"STRING", 6, kClassKindName},         // 44
    {"NUMBER", 6, kClassKindName},         // 45
    {"@SIZE", 5, kClassKeyword},           // 46
    {"@MACRO", 6, kClassKeyword},          // 47
    {"@SETMACRO", 9, kClassKeyword},       // 48
    {"@APPENDTO", 9, kClassKeyword},       // 49
    {"@DECOMPRESS", 11, kClassKeyword},    // 50
    {nullptr, 0, kClassUnused},            // 51
    {"@EXECUTE", 8, kClassKeyword},        // 52
    {"@VERIFY", 7, kClassKeyword},         // 53
    {"@BEGINLIB", 9, kClassKeyword},       // 54
    {"@ENDLIB", 7, kClassKeyword},         // 55
    {"@OUTABS", 7, kClassKeyword},         // 56
    {"@REQUIRES", 9, kClassKeyword},       // 57
    {"@CHDIR", 6, kClassKeyword},          // 58
    {"@CHDRIVE", 8, kClassKeyword},        // 59
    {"@GETOPTION", 10, kClassKeyword},     // 60
    {"@OPTION", 7, kClassSelection},       // 61
    {"@ENDOPTION", 10, kClassKeyword},     // 62
    {"@TITLEPAUSE", 11, kClassKeyword},    // 63
    {"@UNUSEDTOKEN", 10, kClassKeyword},   // 64
    {"@SCRIPTSIZE", 11, kClassKeyword},    // 65
    {"@PATH", 5, kClassKeyword},           // 66
    {"@FILES", 6, kClassKeyword},          // 67
    {"@BUFFERS", 8, kClassKeyword},        // 68
    {"@SHELL", 5, kClassKeyword},          // 69
    {"@LASTDRIVE", 10, kClassKeyword},     // 70
    {"@BREAK", 6, kClassKeyword},          // 71
    {"@STACKS", 7, kClassKeyword},         // 72
    {"@ON", 3, kClassKeyword},             // 73
    {"@OFF", 4, kClassKeyword},            // 74
    {"@SETAUTOEXEC", 12, kClassKeyword},   // 75
    {"@ENDAUTOEXEC", 12, kClassKeyword},   // 76
    {"@SETCONFIG", 10, kClassKeyword},     // 77
    {"@ENDCONFIG", 10, kClassKeyword},     // 78
    {"@VERBATIM", 9, kClassKeyword},       // 79
    {"@DEVICE", 7, kClassKeyword},         // 80
    {"@HARDDISK", 9, kClassKeyword},       // 81
    {"@OVERWRITE", 10, kClassKeyword},     // 82
    {"@ASKOVERWRITE", 13, kClassKeyword},  // 83
    {"@DISKPROTO", 10, kClassKeyword},     // 84
    {"@SCREENPROTO", 12, kClassKeyword},   // 85
    {"@TERSE", 6, kClassKeyword},          // 86
    {"@CHECKBOX", 9, kClassKeyword},       // 87
    {"@IF", 3, kClassKeyword},             // 88
    {"@ELSEIF", 7, kClassKeyword},         // 89
    {"@ELSE", 5, kClassKeyword},           // 90
    {"@ENDIF", 6, kClassKeyword},          // 91
    {nullptr, 0, kClassUnused},            // 92
    {nullptr, 0, kClassUnused},            // 93
    {nullptr, 0, kClassUnused},            // 94
    {nullptr, 0, kClassUnused},            // 95
    {nullptr, 0, kClassUnused},            // 96
    {nullptr, 0, kClassUnused},            // 97
    {nullptr, 0, kClassUnused},            // 98
    {nullptr, 0, kClassUnused},            // 99
    {nullptr, 0, kClassUnused},            // 100
    {"@NOOVERWRITE", 12, kClassKeyword},   // 101
    {"@ABORT", 6, kClassKeyword},          // 102
    {nullptr, 0, kClassUnused},            // 103
    {nullptr, 0, kClassUnused},            // 104
    {nullptr, 0, kClassUnused},            // 105
    {nullptr, 0, kClassUnused},            // 106
    {nullptr, 0, kClassUnused},            // 107
    {nullptr, 0, kClassUnused},            // 108
    {nullptr, 0, kClassUnused},            // 109
    {nullptr, 0, kClassUnused},            // 110
    {nullptr, 0, kClassUnused},            // 111
    {nullptr, 0, kClassUnused},            // 112
    {nullptr, 0, kClassUnused},            // 113
    {nullptr, 0, kClassUnused},            // 114
    {"@DISPLAY", 8, kClassKeyword},        // 115
    {"@ENDDISPLAY", 11, kClassKeyword},    // 116
    {"@INTEGER", 8, kClassKeyword},        // 117
    {"@DIR", 4, kClassKeyword},            // 118
    {"@DRIVE", 6, kClassKeyword},          // 119
    {"@QSTRING", 8, kClassKeyword},        // 120
    {"@DEFINEVARS", 11, kClassKeyword},    // 121
    {"@ENDVARS", 8, kClassKeyword},        // 122
    {"@DEFAULT", 8, kClassKeyword},        // 123
    {"@SUPPRESS", 9, kClassKeyword},       // 124
    {"@FORMAT", 7, kClassKeyword},         // 125
    {"@BYTE", 5, kClassKeyword},           // 126
    {"@GETSTRING", 10, kClassKeyword},     // 127
    {"@ENDSTRING", 10, kClassKeyword},     // 128
    {"@GETINTEGER", 11, kClassKeyword},    // 129
    {"@ENDINTEGER", 11, kClassKeyword},    // 130
    {"@F", 2, kClassKeyword},              // 131
    {"@S", 2, kClassKeyword},              // 132
    {"@O", 2, kClassKeyword},              // 133
    {"@A", 2, kClassKeyword},              // 134
    {"@GETQSTRING", 11, kClassKeyword},    // 135
    {"@GETDIR", 7, kClassKeyword},         // 136
    {nullptr, 0, kClassUnused},            // 137
    {nullptr, 0, kClassUnused},            // 138
    {nullptr, 0, kClassUnused},            // 139
    {nullptr, 0, kClassUnused},            // 140
    {"@CHAIN", 6, kClassKeyword},          // 141
    {nullptr, 0, kClassUnused},            // 142
    {nullptr, 0, kClassUnused},            // 143
    {nullptr, 0, kClassUnused},            // 144
    {"@RMDIR", 6, kClassKeyword},          // 145
    {nullptr, 0, kClassUnused},            // 146
    {nullptr, 0, kClassUnused},            // 147
    {"@GOTO", 5, kClassKeyword},           // 148
    {nullptr, 0, kClassUnused},            // 149
    {nullptr, 0, kClassUnused},            // 150
    {"@GETCWD", 7, kClassKeyword},         // 151
    {"@SETREPLACE", 11, kClassKeyword},    // 152
    {"@SETAPPEND", 10, kClassKeyword},     // 153
    {"@SETPREPEND", 11, kClassKeyword},    // 154
    {nullptr, 0, kClassUnused},            // 155
    {nullptr, 0, kClassUnused},            // 156
    {nullptr, 0, kClassUnused},            // 157
    {nullptr, 0, kClassUnused},            // 158
    {"@BEGINPATCH", 11, kClassKeyword},    // 159
    {"@ENDPATCH", 9, kClassKeyword},       // 160
    {"@SIMULATE", 9, kClassKeyword},       // 161
    {"@ENDSIMULATE", 12, kClassKeyword},   // 162
    {nullptr, 0, kClassUnused},            // 163
    {nullptr, 0, kClassUnused},            // 164
};

namespace {

// Counts the characters of each text and compares them with the length written beside it. A wrong
// length would put a word in the wrong group of the index, where keyword_lookup could not find it,
// and the script word would quietly be read as a plain name.
constexpr bool table_lengths_hold() {
    for (int code = 0; code < kKeywordCount; ++code) {
        const KeywordEntry& e = KeywordTable[code];
        // Codes without a word have no text to count.
        if (!e.text) continue;
        int n = 0;
        while (e.text[n]) ++n;
        bool odd = code == kTokUnusedToken || code == kTokShell;
        // Ordinary entries must agree with their length, the two odd ones must differ. "@CLS" has
        // 4 characters and says 4, which passes; "@SHELL" has 6 and says 5, which passes as well.
        // Changing that 5 to 6 would turn the word into a keyword and stops the build here.
        if (odd == (n == e.length)) return false;
    }
    return true;
}
static_assert(table_lengths_hold());
// Catches a row added or lost in the table, which would shift the codes after it: the entry at
// kTokGetCwd must have a G after its "@", and the one at kTokEndSimulate must be 12 long.
// Neighbouring entries fail these tests.
static_assert(KeywordTable[kTokGetCwd].text[1] == 'G' && KeywordTable[kTokEndSimulate].length == 12);

// Keywords that stand for another one.
constexpr int alias_of(int code) {
    // One step is enough, because none of the codes returned here is itself a case. A new alias
    // should point straight at the main word, since the result is not looked up again.
    switch (code) {
    case kTokEndWelcome: return kTokEndDisplay;
    case kTokWelcome: return kTokDisplay;
    case kTokF: return kTokFile;
    case kTokS: return kTokSize;
    case kTokO: return kTokOut;
    case kTokA: return kTokAppendTo;
    case kTokGetQString: return kTokGetString;
    case kTokGetDir: return kTokGetSubdir;
    default: return code;
    }
}

} // namespace

// Gives an empty string, not null, for codes outside the table and for gaps, so the result can go
// straight into a message. For a code from keyword_lookup this is the main word: a script's "@F"
// comes back as "@FILE".
const char* keyword_text(int code) {
    if (code < 0 || code >= kKeywordCount || !KeywordTable[code].text) return "";
    return KeywordTable[code].text;
}

uint8_t keyword_class(int code) {
    // A code outside the table gets the same class as a gap, so callers need no range check of
    // their own.
    if (code < 0 || code >= kKeywordCount) return kClassUnused;
    return KeywordTable[code].klass;
}

namespace {

// The codes grouped by their entry's length, in code order within a length: a word is compared only
// with the entries of its own length, and the first of them that matches wins as before.
struct LengthIndex {
    // Filled from the front; gaps in the table are left out, so the tail stays zero and no range
    // in start reaches it.
    std::array<uint8_t, kKeywordCount> codes{};
    // Two-character words are the shortest in the table and there are five of them, so start[2] is
    // 0 and start[3] is 5. "@ON" and "@IF" follow as length 3, which makes start[4] 7. A length
    // without words has equal neighbours and so an empty range.
    std::array<uint16_t, 257> start{}; // codes of length n: codes[start[n]] up to codes[start[n + 1]]
};

// Goes through the table once per length instead of sorting; the cost falls on the compiler, as
// the result is a constant.
constexpr LengthIndex make_length_index() {
    // The members' own initialisers matter: a constexpr function may not read values that were
    // never set.
    LengthIndex index;
    int at = 0;
    for (int n = 0; n < 256; ++n) {
        // Noted before the codes of this length are added, so it is also the end of the range
        // before it.
        index.start[n] = static_cast<uint16_t>(at);
        for (int code = 0; code < kKeywordCount; ++code)
            if (KeywordTable[code].text && KeywordTable[code].length == n)
                index.codes[at++] = static_cast<uint8_t>(code);
    }
    // The closing entry gives length 255 an end, as every range is read up to its neighbour's
    // start.
    index.start[256] = static_cast<uint16_t>(at);
    return index;
}

// Built from KeywordTable, so a new table row needs no change here.
constexpr LengthIndex kByLength = make_length_index();
static_assert(kKeywordCount <= 256, "codes are kept in bytes");

} // namespace

// Read for every @-word of the script.
int keyword_lookup(const char* name, int length) {
    // Keeps both start[length] and start[length + 1] inside the 257 entries: 255 is the last
    // length with a neighbour. Anything else cannot be a keyword and is a name.
    if (length < 0 || length > 255) return kTokName;
    // For "@F" with length 2 this covers positions 0 to 4, the codes 27 and 131 to 134. Entry 131
    // matches, and alias_of turns it into kTokFile.
    for (int i = kByLength.start[length]; i < kByLength.start[length + 1]; ++i) {
        const int code = kByLength.codes[i];
        // Compares exactly, and the table is in upper case, so the name must arrive in upper case
        // with its "@" and a closing null. The length given must be the name's real one, because
        // it alone picks the range. The class is not looked at: "@DESC" is found although its
        // class is kClassUnused.
        if (std::strcmp(KeywordTable[code].text, name) == 0) return alias_of(code);
    }
    // An unknown word is no error at this point; the caller gets the code for a name and decides
    // what it may be.
    return kTokName;
}
