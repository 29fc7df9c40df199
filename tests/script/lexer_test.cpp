/*
 * Checks the keyword table and the lexer that reads scripts with it. The KeywordTable tests look
 * words up directly by text and length; the Lexer tests open a script and read it through token(),
 * get_number() or get_word(). The global lexer object holds the text and value of the latest
 * token, so tokens() copies them before it reads on. Errors stop the run, and stop_of turns such a
 * stop into a status and lines that can be compared.
 */
#include "script/keywords.h"
#include "script/lexer.h"
#include "script_support.h"

#include <string>
#include <vector>

namespace {

// A token as the tests write it: its code, and its text or, for numbers, its value.
struct Tok {
    int code;
    std::string text;
    // Lets whole token lists be compared with one EXPECT_EQ; the operator below prints them when
    // they differ.
    bool operator==(const Tok&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Tok& t) {
    return os << "{" << t.code << ", \"" << t.text << "\"}";
}

class Lexer : public ScriptTest {
  protected:
    std::vector<Tok> tokens(const std::string& text) {
        open_script(text);
        std::vector<Tok> out;
        for (int code; (code = token()) != kTokEnd;) {
            // For a number the value is kept instead of the text, so 0x1F and 31 look the same to
            // a test.
            if (code == kTokNumber)
                out.push_back({code, std::to_string(lexer.token_number)});
            else
                out.push_back({code, lexer.token_text});
        }
        return out;
    }
};

TEST(KeywordTable, CodesTextsAndClasses) {
    EXPECT_STREQ(keyword_text(kTokDefineProject), "@DEFINEPROJECT");
    EXPECT_STREQ(keyword_text(kTokEndSimulate), "@ENDSIMULATE");
    EXPECT_STREQ(keyword_text(kTokWord), "STRING");
    EXPECT_STREQ(keyword_text(kTokNumber), "NUMBER");
    EXPECT_STREQ(keyword_text(kTokName), "INVALID KEYWORD");
    EXPECT_STREQ(keyword_text(kTokLabel), "");
    EXPECT_STREQ(keyword_text(kTokColon), "");
    EXPECT_EQ(keyword_class(kTokGroup), kClassSelection);
    EXPECT_EQ(keyword_class(kTokOption), kClassSelection);
    EXPECT_EQ(keyword_class(kTokAtAt), kClassAtAt);
    EXPECT_EQ(keyword_class(kTokDesc), kClassUnused);
    EXPECT_EQ(keyword_class(kTokIf), kClassKeyword);
    int with_text = 0;
    for (const KeywordEntry& e : KeywordTable) with_text += e.text != nullptr;
    // Pins the number of entries with a text, so one added or lost by accident is noticed; change
    // it together with the table.
    EXPECT_EQ(with_text, 120);
    EXPECT_EQ(KeywordTable[kTokShell].length, 5);
    EXPECT_EQ(KeywordTable[kTokUnusedToken].length, 10);
}

// Every word of the table is found (through its alias), whatever its length; near words are names.
TEST(KeywordTable, LookupOfEveryWordAndOfNearOnes) {
    // Starts at 1 because code 0 is kTokName, the answer for words that are not found.
    for (int code = 1; code < kKeywordCount; ++code) {
        const KeywordEntry& e = KeywordTable[code];
        if (!e.text || e.text[0] != '@' || code == kTokShell || code == kTokUnusedToken) continue;
        // Looking up one of these words may give the code of its other spelling, as @F gives
        // kTokFile, so it is enough that it is found.
        const bool alias = code == kTokEndWelcome || code == kTokWelcome || code == kTokF || code == kTokS ||
                           code == kTokO || code == kTokA || code == kTokGetQString || code == kTokGetDir;
        const int found = keyword_lookup(e.text, e.length);
        EXPECT_NE(found, kTokName) << e.text;
        if (!alias) {
            EXPECT_EQ(found, code) << e.text;
        }
    }
    struct Case {
        const char* word;
        // Passed apart from the word, so 300 and -1 test that a wrong length is refused by itself:
        // the text holds five characters.
        int length;
        int code;
    } cases[] = {
        {"@FILE", 5, kTokFile},
        {"@F", 2, kTokFile},
        {"@ENDWELCOME", 11, kTokEndDisplay},
        {"@SHELL", 6, kTokName},
        {"@UNUSEDTOKEN", 12, kTokName},
        {"@FILEX", 6, kTokName},
        {"@FIL", 4, kTokName},
        {"@", 1, kTokName},
        {"", 0, kTokName},
        {"@FILE", 300, kTokName},
        {"@FILE", -1, kTokName},
    };
    for (const Case& c : cases) EXPECT_EQ(keyword_lookup(c.word, c.length), c.code) << c.word;
}

TEST_F(Lexer, TokensAndTheirTexts) {
    struct Case {
        const char* text;
        std::vector<Tok> tokens;
    };
    // A minus directly before a digit belongs to the number: 5-3 gives 5 and -3, while 5 - 3 gives
    // an operator between two numbers. K multiplies by 1024 and M by 1024 * 1000, so 2M is
    // 2,048,000. A word of one letter has code 126, a longer one 44. Operators of two characters
    // keep just the first in token_text, so > and >= differ by code alone.
    const Case cases[] = {
        {"@GetOption @GETOPTION @getoption", {{60, "@GETOPTION"}, {60, "@GETOPTION"}, {60, "@GETOPTION"}}},
        {"@Welcome @EndWelcome @F @S @O @A",
         {{115, "@WELCOME"}, {116, "@ENDWELCOME"}, {13, "@F"}, {46, "@S"}, {21, "@O"}, {49, "@A"}}},
        {"@GetDir @GetQString", {{16, "@GETDIR"}, {127, "@GETQSTRING"}}},
        {"@Shell @UnusedToken @count", {{0, "@SHELL"}, {0, "@UNUSEDTOKEN"}, {0, "@COUNT"}}},
        {"@@ x", {{27, "@"}, {126, "x"}}},
        {"@NAME@!s @! Word", {{0, "@NAME"}, {126, "s"}, {44, "Word"}}},
        {"@NAME@@", {{0, "@NAME"}, {27, "@"}}},
        {"@ x", {{0, "@"}, {126, "x"}}},
        {"5-3 ", {{45, "5"}, {45, "-3"}}},
        {"5 - 3 ", {{45, "5"}, {296, "-"}, {45, "3"}}},
        {"0x1F 0b101 64K 2M 3k 1m ",
         {{45, "31"}, {45, "5"}, {45, "65536"}, {45, "2048000"}, {45, "3072"}, {45, "1024000"}}},
        {"12", {{45, "-1"}}}, // a number that ends the input
        {"= == =>", {{0, "="}, {302, "="}, {0, "="}, {297, ">"}}},
        {"[= [! [x", {{310, "["}, {312, "["}, {0, "["}}},
        {"/ * % + - > < >= <= != == & ^ | && || ( ) ' ! ? :",
         {{292, "/"}, {293, "*"}, {294, "%"}, {295, "+"}, {296, "-"}, {297, ">"}, {298, "<"}, {299, ">"},
          {300, "<"}, {301, "!"}, {302, "="}, {303, "&"}, {304, "^"}, {305, "|"}, {306, "&"}, {307, "|"},
          {308, "("}, {309, ")"}, {311, "'"}, {313, "!"}, {314, "?"}, {315, ":"}}},
        {", ~ ; \x80", {{0, ","}, {0, "~"}, {0, ";"}, {0, "\x80"}}},
        {"Word wORD a_1", {{44, "Word"}, {44, "wORD"}, {44, "a_1"}}},
        {"\"a b\" c", {{120, "a b"}, {126, "c"}}},
        // Labels only at the very start of a line, and of two characters or more.
        {"C:\r\n  Ab:\r\nStart_1: x",
         {{126, "C"}, {315, ":"}, {44, "Ab"}, {315, ":"}, {149, "Start_1"}, {126, "x"}}},
        {"@X start:", {{0, "@X"}, {44, "start"}, {315, ":"}}},
        {"a/*c*/b // note\r\nc", {{126, "a"}, {126, "b"}, {126, "c"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.tokens) << c.text;
}

TEST_F(Lexer, OneTokenOfPushBack) {
    open_script("a b ");
    EXPECT_EQ(token(), kTokByte);
    unget_token(kTokIf);
    EXPECT_EQ(token(), kTokIf);
    EXPECT_EQ(token(), kTokByte);
    EXPECT_STREQ(lexer.token_text, "b");
    // The one place for a pushed-back token is taken now, so the next unget_token, with no token()
    // in between, stops the run.
    unget_token(kTokElse);
    Stop s = stop_of([] { unget_token(kTokEndIf); });
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.lines, error_lines("diagnostic: unget_token"));
}

TEST_F(Lexer, NumbersWithRangesAndVariables) {
    Variable* n = insert_var(project, "@N", kVarInteger, 0);
    n->int_value = 1234;
    insert_var(project, "@S", kVarQString, 0);
    struct Case {
        const char* text;
        int32_t low, high;
        int32_t value;                  // when it is accepted
        std::vector<std::string> lines; // when it stops the run
    };
    // The limits themselves are allowed: 100 passes and 101 is refused. In 0b12 the digits give 1
    // * 2 + 2 = 4.
    const Case cases[] = {
        {"100 ", 0, 100, 100, {}},
        {"-0x10 ", -100, 100, -16, {}},
        {"@N ", 0, 10, 1234, {}}, // a variable is taken without a range check
        {"0b12 ", 0, 100, 4, {}}, // the binary reader takes any hexadecimal digit, less 48
        {"101 ", 0, 100, 0, error_lines("101 is too high for @CRC -- number may be at most 100")},
        {"-1 ", 0, 100, 0, error_lines("-1 is too low for @CRC -- number must be at least 0")},
        {"x ", 0, 100, 0, expected(1, "a number")},
        {"@S ", 0, 100, 0, unexpected(1, "@S")},
        {"\r\n\r\n@Nope ", 0, 100, 0, unexpected(3, "@NOPE")},
    };
    for (const Case& c : cases) {
        next_case();
        open_script(c.text);
        int32_t value = 0;
        Stop s = stop_of([&] { value = get_number(project, handle, "@CRC", c.low, c.high); });
        if (c.lines.empty()) {
            EXPECT_EQ(s.status, -1) << c.text;
            EXPECT_EQ(value, c.value) << c.text;
        } else {
            EXPECT_EQ(s.status, 1) << c.text;
            EXPECT_EQ(s.lines, c.lines) << c.text;
        }
    }
}

TEST_F(Lexer, NamesOfFifteenHundredCharactersStopTheRun) {
    // The @ counts too: 1 + 1498 = 1499 characters are the longest name accepted, and one more
    // stops the run.
    open_script("@" + std::string(1498, 'A') + " ");
    EXPECT_EQ(token(), kTokName);
    EXPECT_EQ(std::string(lexer.token_text).size(), 1499u);
    open_script("@" + std::string(1499, 'A') + " ");
    Stop s = stop_of([&] { token(); });
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.lines, error_lines("Unterminated string"));
}

TEST_F(Lexer, WordsEndAtTheirLimitAndAtTheEndOfInput) {
    open_script("abc_1+rest");
    char* word = get_word(handle);
    ASSERT_NE(word, nullptr);
    EXPECT_STREQ(word, "abc_1");
    // The character that ended the word is not consumed, so the caller can still look at it.
    EXPECT_EQ(readch(handle, 1), '+');
    EXPECT_EQ(get_word(handle), nullptr) << "the input ends inside the word";
    open_script(std::string(1501, 'w') + " ");
    // The 1501 letters are cut at 1500 and the last one comes back as a word of its own; the
    // closing blank keeps the input from ending inside it, which would give a null pointer.
    EXPECT_EQ(std::string(get_word(handle)).size(), 1500u);
    EXPECT_STREQ(get_word(handle), "w");
}

} // namespace
