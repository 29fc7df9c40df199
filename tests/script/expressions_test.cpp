/*
 * Runs script text through int_expression and conditional and compares the numbers, words and
 * error lines that come out. The expression fixture defines its variables, a built-in and two
 * selection queries before each test, and its helper appends ")" so that the text has an end. The
 * conditional fixture loops over tokens, offers each to conditional and records the ones it does
 * not claim. Both helpers require a run without a stop unless the caller passes a Stop to inspect.
 */
#include "script/expressions.h"
#include "script_support.h"

#include <string>
#include <vector>

namespace {

int g_calls = 0;
// The value 9 counts as true, yet the tests using @X expect results that the other operand alone
// decides. The counter is what shows that the handler ran.
void counting_handler(Project&, DosHandle, Variable& self) {
    ++g_calls;
    self.int_value = 9;
}

// The letter arrives as a byte, so 66 in the table matches as 'B', while 'c' and the 2 from 1 + 1
// do not.
int groups_b_only(Project&, uint8_t letter) {
    return letter == 'B';
}
int option_7_only(Project&, uint16_t number) {
    return number == 7;
}

class Expressions : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        insert_var(project, "@N", kVarInteger, 0)->int_value = 21;
        insert_var(project, "@D", kVarDrive, 0)->char_value = 'C';
        // 200 is beyond a signed byte; the table expects @B to read as 200 and not as -56.
        insert_var(project, "@B", kVarByte, 0)->char_value = 200;
        // A string variable has no number to give, so "@STR + 1" must be reported as an unexpected
        // variable type.
        insert_var(project, "@STR", kVarQString, 0);
        register_builtin(project, "@X", kVarInteger, counting_handler);
        set_selection_queries({groups_b_only, option_7_only});
    }

    // The value of the text as an argument-style expression ended by ")", and how the run stopped.
    int32_t value(const std::string& text, Stop* stop = nullptr) {
        next_case();
        open_script(text + ")");
        // Stays 0 when a mistake stops the run before int_expression returns.
        int32_t v = 0;
        Stop s = stop_of([&] { v = int_expression(project, handle); });
        // A caller that passes a Stop judges it itself. For the others the status must be -1,
        // which means that nothing stopped the run.
        if (stop)
            *stop = s;
        else
            EXPECT_EQ(s.status, -1) << text;
        return v;
    }
};

TEST_F(Expressions, PrecedenceAssociativityAndOperands) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Some rows differ from C. A unary sign takes in the rest, so "- 2 + 1" is -(2 + 1) = -3 and
    // "! 0 + 1" is !(1) = 0. A true left side of || is kept as it is (5 || 0 gives 5), while a
    // true right side gives 1. Strings compare without regard to case. Among the bit operators &
    // binds tightest, then ^, then |: 3 & 6 is 2, 2 ^ 2 is 0, 1 | 0 is 1. Arithmetic wraps at 32
    // bits, so 65536 * 65536 gives 0.
    const Case cases[] = {
        {"2 + 3 * 4", 14},
        {"10 - 4 - 3", 3},
        {"7 / 2", 3},
        {"-7 / 2", -3},
        {"-7 % 2", -1},
        {"100 / 10 / 5", 2},
        {"1 < 2 == 1", 1},
        {"2 > 1 != 0", 1},
        {"3 <= 3", 1},
        {"3 >= 4", 0},
        {"6 & 3 | 8", 10},
        {"6 ^ 3", 5},
        {"1 | 2 ^ 3 & 6", 1 | (2 ^ (3 & 6))},
        {"(2 + 3) * 4", 20},
        {"((7))", 7},
        {"(2 + 3, 9", 5}, // before a comma the ")" of the operand may be left out
        {"- 2 + 1", -3},  // the minus covers the whole rest
        {"! 0 + 1", 0},
        {"!0", 1},
        {"'a'", 97},
        {"' '", 32},
        {"a", 97},
        {"A", 65},
        {"\"abc\" == \"ABC\"", 1},
        {"\"abc\" != \"ABC\"", 0},
        {"\"abc\" == \"abd\"", 0},
        {"1 ? 2 : 3", 2},
        {"0 ? 2 : 3", 3},
        {"0 ? 1 : (1 ? 4 : 5)", 4},
        {"5 || 0", 5},
        {"0 || 7", 1},
        {"0 || 0", 0},
        {"2 && 3", 1},
        {"2 && 0", 0},
        {"@N * 2", 42},
        {"@D", 67},
        {"@B", 200},
        {"0x10 + 0b11 + 1K", 1043},
        {"2147483647 + 1", INT32_MIN},
        {"65536 * 65536", 0},
        {"66 [= @Group", 1},
        {"'c' [= @Group", 0},
        {"66 [! @Group", 0},
        {"7 [= @Option && 1", 1},
        {"8 [! @Option", 1},
        {"1 + 1 [= @Group", 0}, // [= binds looser than +: (1 + 1) [= @Group
    };
    for (const Case& c : cases) EXPECT_EQ(value(c.text), c.value) << c.text;
}

TEST_F(Expressions, BothSidesOfLogicalOperatorsRun) {
    // The counter is global, so it is cleared here. Each of the three expressions names @X once on
    // the side that cannot change the result; a short-circuiting evaluator would leave the count
    // below 3.
    g_calls = 0;
    EXPECT_EQ(value("0 && @X"), 0);
    EXPECT_EQ(value("1 || @X"), 1);
    EXPECT_EQ(value("1 ? 5 : @X"), 5);
    EXPECT_EQ(g_calls, 3);
}

TEST_F(Expressions, TheEndOfAnExpressionIsLeftForTheCaller) {
    // No ")" is appended here, because the text holds its own ends: the comma stops the first
    // expression after 1 + 2 = 3, and the second "?" stops the next one after 3 ? 4 : 5 = 4.
    open_script("1 + 2, 3 ? 4 : 5 ? 6");
    EXPECT_EQ(int_expression(project, handle), 3);
    // Reading the comma also removes it, so that the next expression starts at the 3.
    EXPECT_EQ(readch(handle, 1), ',') << "a comma goes back as text";
    EXPECT_EQ(int_expression(project, handle), 4);
    EXPECT_EQ(token(), kTokQuestion) << "a second ? needs parentheses";
}

TEST_F(Expressions, MistakesStopTheRun) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // The ")" added by value() shows up in several messages: "1 +" meets it where an operand is
    // due, and "1 ? 2" where the ':' is due. Blanks matter too, since "5-3" is an unexpected
    // number although "10 - 4 - 3" subtracts. The range rows sit just outside the limits: -1 and
    // 256 for a letter held in a byte, 65536 for a 16-bit option number.
    const Case cases[] = {
        {"1 / 0", error_lines("attempted division by zero")},
        {"1 % (2 - 2)", error_lines("attempted division by zero")},
        {"5-3", unexpected(1, "number")},
        {"\"a\" 5", expected(1, "a == or != operator")},
        {"\"a\" == 5", expected(1, "a quoted string")},
        {"1 ? 2", expected(1, "A ':' to finish the ternary operator; got )")},
        {"256 [= @Group", expected(1, "a letter")},
        {"-1 [= @Group", expected(1, "a letter")},
        {"65536 [= @Option", expected(1, "a 16-bit integer")},
        {"1 [= @Name", expected(1, "@Group or @Option")},
        {"@STR + 1", unexpected(1, "variable type")},
        {"\r\n@NOSUCH", unexpected(2, "@NOSUCH")},
        {"1 +", unexpected(1, ")")},
        {"1 2", unexpected(1, "number")},
        {"1 @N", unexpected(1, "@N")},
        {"abc", unexpected(1, "abc")},
        {"'x", expected(1, "'")},
    };
    for (const Case& c : cases) {
        Stop s;
        value(c.text, &s);
        EXPECT_EQ(s.status, 1) << c.text;
        EXPECT_EQ(s.lines, c.lines) << c.text;
    }
}

TEST_F(Expressions, NestingBeyondTheLimitStopsTheRunCleanly) {
    EXPECT_EQ(value(std::string(150, '(') + "1" + std::string(150, ')')), 1);
    Stop s;
    // There are only 149 closing parentheses in the text, so the one value() appends closes the
    // outermost level and no terminator remains for the expression.
    value(std::string(150, '(') + "1" + std::string(149, ')'), &s);
    EXPECT_EQ(s.lines, unexpected(1, "")) << "nothing is left to end the expression";
    // Without a limit, a parser that recurses for every parenthesis could run out of stack here.
    // The row of minus signs below must meet the same limit, as signs nest too.
    value(std::string(100000, '('), &s);
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.lines, error_lines("Expression nested too deeply"));
    value(std::string(5000, '-') + "1", &s);
    EXPECT_EQ(s.lines, error_lines("Expression nested too deeply"));
    EXPECT_EQ(value("2 * 3"), 6) << "the depth count is back to zero";
}

class Conditionals : public ScriptTest {
  protected:
    // Runs the text as a tiny compiler would: conditionals handled, words recorded.
    std::vector<std::string> run(const std::string& text, Stop* stop = nullptr) {
        next_case();
        open_script(text);
        std::vector<std::string> words;
        Stop s = stop_of([&] {
            // conditional returns true for a token it has dealt with, including any skipping that
            // follows, so only words from branches that run reach the list.
            for (int code; (code = token()) != kTokEnd;) {
                if (conditional(handle, project, code)) continue;
                words.push_back(lexer.token_text);
            }
        });
        if (stop)
            *stop = s;
        else
            EXPECT_EQ(s.status, -1) << text;
        return words;
    }
};

TEST_F(Conditionals, BranchesRunAndSkip) {
    using W = std::vector<std::string>;
    struct Case {
        const char* text;
        W words;
    };
    // Only the first true branch of a block runs, and any nonzero value counts as true, as in
    // @ElseIf (2). An @Else belongs to the innermost open @If: in the row giving y1 z1 v1, the
    // first @Else switches the inner block to y1, z1 follows its @EndIf, and the second @Else
    // skips w1 of the outer block.
    const Case cases[] = {
        {"@If (1) a1 @Else b1 @EndIf c1", W{"a1", "c1"}},
        {"@If (0) a1 @Else b1 @EndIf c1", W{"b1", "c1"}},
        {"@If (0) a1 @ElseIf (1) b1 @Else c1 @EndIf d1", W{"b1", "d1"}},
        {"@If (0) a1 @ElseIf (0) b1 @ElseIf (2) c1 @EndIf d1", W{"c1", "d1"}},
        {"@If (1) a1 @ElseIf (1) b1 @Else c1 @EndIf d1", W{"a1", "d1"}},
        {"@If (0) a1 @EndIf d1", W{"d1"}},
        {"@if (0) @If (1) x1 @Else y1 @EndIf z1 @Else w1 @EndIf", W{"w1"}},
        {"@If (1) @If (0) x1 @Else y1 @EndIf z1 @Else w1 @EndIf v1", W{"y1", "z1", "v1"}},
        {"@If (0) \"@NOSUCH\" @NOSUCH(1 / 0) @Else ok @EndIf", W{"ok"}}, // nothing is looked up or run
        {"@If (1 + 1 == 2) yes @EndIf", W{"yes"}},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.text), c.words) << c.text;
}

TEST_F(Conditionals, MistakesStopTheRun) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // The three unclosed rows all reach the end of the file while skipping. In the last one, the
    // @EndIf closes the inner @If, so the outer one is still open.
    const Case cases[] = {
        {"@If 1) a1 @EndIf", expected(1, "(")},
        {"@If (0) a1\r\n b1", unexpected(2, "end of file")},
        {"@If (1) a1 @Else b1", unexpected(1, "end of file")},
        {"@If (0) @If (1) @EndIf", unexpected(1, "end of file")},
    };
    for (const Case& c : cases) {
        Stop s;
        run(c.text, &s);
        EXPECT_EQ(s.status, 1) << c.text;
        EXPECT_EQ(s.lines, c.lines) << c.text;
    }
}

TEST_F(Conditionals, DeepNestingInASkippedBlock) {
    // The outer condition is false, so the 20000 inner blocks are only matched with their ends. A
    // skip that recursed per level could exhaust the stack, and one that lost count would take the
    // final @Else for an inner one.
    std::string text = "@If (0)";
    for (int i = 0; i < 20000; ++i) text += " @If (1)";
    for (int i = 0; i < 20000; ++i) text += " @EndIf";
    text += " @Else ok @EndIf";
    EXPECT_EQ(run(text), std::vector<std::string>{"ok"});
}

} // namespace
