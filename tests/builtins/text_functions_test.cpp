/*
 * Runs short scripts that call the built-in text and number functions and compares what the
 * assigned variable holds afterwards. In the result tables a row is a call written as script
 * source; a loop puts it behind @TEXT, @NUM or @CHAR, runs it with run_clean and reads the
 * variable back with s(), n() or b(). Wrong arguments go through run instead, and there the status
 * and the reported lines are compared. Escapes such as \\x84 have a doubled backslash so that the
 * script decodes them, not the C++ compiler.
 */
#include "builtin_script.h"

namespace {

using TextFunctions = BuiltinScript;

TEST_F(TextFunctions, TextResults) {
    struct Case {
        std::string call, text;
    };
    // Puts 1200 characters through a whole call; the result has to come back at full length.
    const std::string long_text(1200, 'x');
    // A number written as 65535 counts as -1 in 16 bits, 65534 as -2 and 65531 as -5, and what
    // that means differs by function: @STRHEAD and @STRTAIL return nothing, a @STRMID count runs
    // to the end, a @STRDEL count deletes backwards. A count that is too large stops at the end of
    // the text: @STRMID from 4 for 10 gives EF. In @STRTOKEN a run of separators counts as one, so
    // token 1 of A,,B is B.
    const Case cases[] = {
        {"@STRUPR(\"abc-XYZ z\\x84\")", "ABC-XYZ Z\x84"}, // only the 26 letters change
        {"@STRLWR(\"ABC-xyz Z\\x8E\")", "abc-xyz z\x8E"},
        {"@STRUPR(\"\")", ""},
        {"@STRUPR(\"" + long_text + "\")", std::string(1200, 'X')},
        {"@STRHEAD(\"ABCDEF\", 3)", "ABC"},
        {"@STRHEAD(\"ABCDEF\", 10)", "ABCDEF"},
        {"@STRHEAD(\"ABCDEF\", 0)", ""},
        {"@STRHEAD(\"ABCDEF\", 65535)", ""},
        {"@STRHEAD(\"\", 2)", ""},
        {"@STRTAIL(\"ABCDEF\", 2)", "EF"},
        {"@STRTAIL(\"ABCDEF\", 10)", "ABCDEF"},
        {"@STRTAIL(\"ABCDEF\", 65535)", ""},
        {"@STRMID(\"ABCDEF\", 2, 3)", "CDE"},
        {"@STRMID(\"ABCDEF\", 4, 10)", "EF"},
        {"@STRMID(\"ABCDEF\", 9, 1)", ""},
        {"@STRMID(\"ABCDEF\", 2, 65535)", "CDEF"}, // a negative count runs to the end
        {"@STRMID(\"ABCDEF\", 0, 0)", ""},
        {"@STRMID(\"ABCDEF\", 5, 1)", "F"},
        {"@STRDEL(\"ABCDEF\", 1, 2)", "ADEF"},
        {"@STRDEL(\"ABCDEF\", 4, 65534)", "ABEF"},  // -2: the two bytes before position 4
        {"@STRDEL(\"ABCDEF\", 1, 65531)", "BCDEF"}, // -5 from 1 stops at the beginning
        {"@STRDEL(\"ABCDEF\", 4, 10)", "ABCD"},
        {"@STRDEL(\"ABCDEF\", 9, 2)", "ABCDEF"},
        {"@STRDEL(\"ABCDEF\", 65535, 2)", "CDEF"}, // a negative start is the beginning
        {"@STRDEL(\"ABCDEF\", 3, 0)", "ABCDEF"},
        {"@STRDEL(\"\", 0, 5)", ""},
        {"@STRTOKEN(\"  ONE\\tTWO\", 1)", "TWO"},
        {"@STRTOKEN(\"  ONE\\tTWO\", 2)", ""},
        {"@STRTOKEN(\"  ONE\\tTWO  \", 0)", "ONE"},
        {"@STRTOKEN(\"  ONE\\tTWO\", 65535)", "ONE"}, // a negative index is token 0
        {"@STRTOKEN(\"A,,B\", 1, \",\")", "B"},
        {"@STRTOKEN(\"A B,C\", 1, \", \")", "B"},
        {"@STRTOKEN(\"A B\", 0, \"\")", "A B"}, // no separators: the whole text
        {"@STRTOKEN(\" \\t \", 0)", ""},
        {"@STRTOKEN(\"\", 0)", ""},
        {"@STRUPR(@STRHEAD(\"abcdef\", 2))", "AB"}, // a text result is an argument for the next
        {"@STRUPR(@NAME)", "APP"},
    };
    for (const Case& c : cases) {
        run_clean("@TEXT = " + c.call + "\r\n");
        EXPECT_EQ(s(), c.text) << c.call;
    }
}

TEST_F(TextFunctions, NumberAndByteResults) {
    struct Case {
        std::string call;
        int32_t value;
    };
    // The find functions count positions from 0 and give -1 for no match; an empty pattern matches
    // at 0 from the left and at the length, 6, from the right. @STRTOINT skips to the first digits
    // and takes a minus sign directly before them. Without digits it gives -1, which can't be told
    // from a real -1. 4294967301 is 2^32 + 5, hence 5.
    const Case cases[] = {
        {"@STRLEN(\"\")", 0},
        {"@STRLEN(\"ABCDEF\")", 6},
        {"@STRLEN(\"" + std::string(1400, 'y') + "\")", 1400},
        {"@STRFIND(\"ABCABC\", \"BC\")", 1},
        {"@STRFIND(\"ABCABC\", \"XY\")", -1},
        {"@STRFIND(\"ABCABC\", \"bc\")", -1}, // letter case counts
        {"@STRFIND(\"ABCABC\", \"\")", 0},
        {"@STRFIND(\"AB\", \"ABC\")", -1},
        {"@STRRFIND(\"ABCABC\", \"BC\")", 4},
        {"@STRRFIND(\"ABCABC\", \"XY\")", -1},
        {"@STRRFIND(\"ABCABC\", \"\")", 6},
        {"@STRRFIND(\"AAA\", \"AA\")", 1},
        {"@STRRFIND(\"\", \"A\")", -1},
        {"@STRTOINT(\"VERSION 3.30\")", 3},
        {"@STRTOINT(\"X-12Y\")", -12},
        {"@STRTOINT(\"A-B\")", -1},
        {"@STRTOINT(\"\")", -1},
        {"@STRTOINT(\"+5\")", 5},
        {"@STRTOINT(\"--7\")", -7},
        {"@STRTOINT(\"-\")", -1},
        {"@STRTOINT(\"4294967301\")", 5}, // digits beyond 32 bits wrap
        {"@MIN(5, -3)", -3},
        {"@MIN(-3, 5)", -3},
        {"@MAX(7, 7)", 7},
        {"@MAX(1, 2)", 2},
        {"@MAX(-2147483647, 2147483647)", 2147483647},
        {"@EVAL(2 + 3 * 4)", 14},
        {"@EVAL(@STRLEN(\"abc\") * 2)", 6},
    };
    for (const Case& c : cases) {
        run_clean("@NUM = " + c.call + "\r\n");
        EXPECT_EQ(n(), c.value) << c.call;
    }

    // An index at or past the end gives 0, while 65535, as -1, reads the first byte. The 0xE1 row
    // needs b() to be unsigned: a signed char would compare as -31 against 225.
    const Case bytes[] = {
        {"@STRINDEX(\"ABC\", 1)", 'B'},     {"@STRINDEX(\"ABC\", 3)", 0},      {"@STRINDEX(\"ABC\", 200)", 0},
        {"@STRINDEX(\"ABC\", 65535)", 'A'}, {"@STRINDEX(\"\\xE1\", 0)", 0xE1}, {"@STRINDEX(\"\", 0)", 0},
    };
    for (const Case& c : bytes) {
        run_clean("@CHAR = " + c.call + "\r\n");
        EXPECT_EQ(b(), c.value) << c.call;
    }
}

TEST_F(TextFunctions, ScriptLineIsTheLineBeingRead) {
    // Two empty lines come first, so the assignment stands two lines below kFirstBodyLine.
    run_clean("\r\n\r\n@NUM = @SCRIPTLINE\r\n");
    EXPECT_EQ(n(), int32_t(kFirstBodyLine + 2));
    // In a condition and inside a string.
    run_clean("@If (@SCRIPTLINE == 4) @NUM = 1 @EndIf\r\n@TEXT = \"line @SCRIPTLINE\"\r\n");
    EXPECT_EQ(n(), 1);
    EXPECT_EQ(s(), "line 5");
}

TEST_F(TextFunctions, WrongArgumentsStopTheRun) {
    struct Case {
        std::string body;
        std::vector<std::string> lines;
    };
    // The bodies are one line long, so an error that carries a line number names the first body
    // line.
    const unsigned line = kFirstBodyLine;
    // @STRMID refuses a start of -1, which @STRDEL takes as the beginning. 65536 is one past the
    // accepted range, whereas 65535 is accepted and counts as -1.
    const Case cases[] = {
        {"@TEXT = @STRMID(\"ABCDEF\", 65535, 1)\r\n", error_lines("In @StrMid() 2nd parm must >= 0")},
        {"@TEXT = @STRHEAD(\"ABC\", 65536)\r\n",
         unexpected(line, "Argument 2 in @STRHEAD():\nInteger expression result 65536 out of range\n"
                          "Must be between 0 and 65535")},
        {"@NUM = @STRLEN(5)\r\n",
         expected(line, "Quoted string or @QString variable for argument 1 in @STRLEN()")},
        {"@NUM = @STRFIND(\"A\")\r\n",
         expected(line, "Quoted string or @QString variable for argument 2 in @STRFIND()")},
        {"@NUM = @MIN(1)\r\n", unexpected(line, ")")},
    };
    for (const Case& c : cases) {
        Stop st = run(c.body);
        EXPECT_EQ(st.status, 1) << c.body;
        EXPECT_EQ(st.lines, c.lines) << c.body;
    }
}

} // namespace
