/*
 * Tests the option and group selections a script can make, both through the built-in calls and
 * through the functions beneath them. Options are numbers kept in a linked list of ranges, and
 * groups are upper-case letters kept in one string; both belong to the project and are null when
 * empty. The selections outlive next_case, so a test can set them in one script and query them in
 * another, or must flush them between cases.
 */
#include "decl_fixture.h"
#include "script/expressions.h"

#include <string>
#include <vector>

namespace {

class Selection : public DeclTest {
  protected:
    void SetUp() override {
        DeclTest::SetUp();
        register_selection_builtins(project);
    }

    // Runs the built-in calls of the text, one after the other.
    void calls(const std::string& text) {
        next_case();
        open_script(text);
        // lookup_var runs the built-in, which reads its own arguments from the same handle, so the
        // next token() starts at the following call. A failed ASSERT leaves only the lambda.
        Stop s = stop_of([&] {
            for (int code; (code = token()) != kTokEnd;) {
                ASSERT_EQ(code, kTokName) << lexer.token_text;
                lookup_var(project, handle, lexer.token_text, 1);
            }
        });
        EXPECT_EQ(s.status, -1) << text;
    }

    // Lists the held numbers, each followed by a blank. up_to must stay below 65535, or n would
    // wrap to 0 and the loop would not end.
    std::string options_set(uint16_t up_to) {
        std::string out;
        for (uint16_t n = 0; n <= up_to; ++n)
            if (option(project, n, kSelQuery)) out += std::to_string(n) + " ";
        return out;
    }
};

TEST_F(Selection, OptionRanges) {
    struct Case {
        const char* calls;
        const char* set; // of 0 to 12
    };
    // A reversed range such as (10, 1) sets only its first number. Overlaps merge: 2-6 with 4-9,
    // less 5, leaves 2 3 4 6 7 8 9. Setting 3 twice still takes one clear.
    const Case cases[] = {
        {"@SetOption(1, 10) @ClearOption(5)", "1 2 3 4 6 7 8 9 10 "},
        {"@SetOption(1, 10) @ClearOption(1) @ClearOption(10)", "2 3 4 5 6 7 8 9 "},
        {"@SetOption(10, 1)", "10 "},
        {"@SetOption(3) @SetOption(3) @ClearOption(3)", ""},
        {"@SetOption(2, 6) @SetOption(4, 9) @ClearOption(5)", "2 3 4 6 7 8 9 "},
        {"@SetOption(0) @SetOption(12) @FlushOptions @SetOption(7) @FlushOptions()", ""},
        {"@SetOption(4,4) @SetOption(5) @ClearOption(6)", "4 5 "},
    };
    for (const Case& c : cases) {
        set_option(project, 0, 0, kSelFlush);
        calls(c.calls);
        EXPECT_EQ(options_set(12), c.set) << c.calls;
    }
}

TEST_F(Selection, RangeOperations) {
    set_option(project, 100, 200, kSelAdd);
    set_option(project, 150, 160, kSelAdd); // already held: no new range
    EXPECT_EQ(project.option_ranges->next, nullptr);
    EXPECT_EQ(set_option(project, 120, 200, kSelQuery), 1);
    set_option(project, 300, 400, kSelAdd);
    EXPECT_EQ(set_option(project, 150, 350, kSelQuery), 0); // no one range holds it all
    // The cut spans both ranges and the gap between them, leaving 100-189 and 311-400.
    set_option(project, 190, 310, kSelRemove);
    EXPECT_EQ(set_option(project, 100, 189, kSelQuery), 1);
    EXPECT_EQ(set_option(project, 311, 400, kSelQuery), 1);
    EXPECT_EQ(option(project, 190, kSelQuery) + option(project, 310, kSelQuery), 0);
    set_option(project, 0, 65535, kSelRemove);
    EXPECT_EQ(project.option_ranges, nullptr);
    // The highest number is tried alone, where a 16-bit bound plus one would wrap to 0.
    set_option(project, 65535, 65535, kSelAdd);
    EXPECT_EQ(option(project, 65535, kSelQuery), 1);
    option(project, 65535, kSelRemove);
    EXPECT_EQ(project.option_ranges, nullptr);

    Stop s = stop_of([&] { set_option(project, 1, 1, 4); });
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.lines, error_lines("Internal error: Unknown option() command"));
}

TEST_F(Selection, Groups) {
    // Case is ignored, so the letters become BAC; clearing B moves C into its place, giving CA.
    calls("@SetGroup(b) @SetGroup(B) @SetGroup(a) @SetGroup(c) @ClearGroup(b)");
    EXPECT_STREQ(project.group_letters, "CA"); // the last letter fills the gap
    calls("@ClearGroup(A) @ClearGroup(x)");
    EXPECT_STREQ(project.group_letters, "C");
    calls("@ClearGroup(c)");
    EXPECT_EQ(project.group_letters, nullptr); // no text at all, not an empty one
    for (char c = 'a'; c <= 'z'; ++c) f_setgroups(project, c, kSelAdd);
    f_setgroups(project, 'Q', kSelAdd);
    EXPECT_STREQ(project.group_letters, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    calls("@FlushGroups @SetGroup(d) @FlushGroups()");
    EXPECT_EQ(project.group_letters, nullptr);
}

TEST_F(Selection, ConditionsAskTheSets) {
    // Sets up group B and options 7 to 9, which the queries below rely on.
    calls("@SetGroup(b) @SetOption(7, 9)");
    struct Case {
        const char* expression;
        int32_t value;
    };
    const Case cases[] = {
        {"'B' [= @Group", 1}, {"'b' [= @Group", 1}, {"'A' [= @Group", 0}, {"'A' [! @Group", 1},
        {"8 [= @Option", 1},  {"10 [= @Option", 0}, {"10 [! @Option", 1},
    };
    for (const Case& c : cases) {
        next_case();
        // The added parenthesis gives the expression its end.
        open_script(std::string(c.expression) + ")");
        // Starts at a value no case expects, so a result that was not stored shows up.
        int32_t v = -1;
        EXPECT_EQ(stop_of([&] { v = int_expression(project, handle); }).status, -1) << c.expression;
        EXPECT_EQ(v, c.value) << c.expression;
    }
}

} // namespace
