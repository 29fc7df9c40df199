/*
 * Runs the get_string and get_integer blocks, whose script begins with the name of the variable
 * that takes the answer. The fixture inserts one string and one integer variable and keeps
 * pointers to them, through which the tests set a starting value and read the stored answer.
 * Prompts are checked on the screen row just above the cursor at the key wait, and wrong scripts
 * through the report that ends the run.
 */
#include "input_support.h"

using namespace input_keys;

namespace {

class TextInputTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        name = insert_var(project, "@NAME", kVarQString, 0);
        count = insert_var(project, "@COUNT", kVarInteger, 0);
    }
    Variable* name = nullptr;
    Variable* count = nullptr;
};

} // namespace

TEST_F(TextInputTest, StringAnswersStartFromTheVariableOrTheDefault) {
    // A @Default takes precedence over the variable's own text. Typing without Esc appends, so 's'
    // turns "Ann" into "Anns", while Esc clears the field first.
    struct Case {
        const char* start; // the variable's text, or null
        const char* script;
        std::initializer_list<uint16_t> keys;
        const char* stored;
    } cases[] = {
        {nullptr, "@Name @EndString", {kEnter}, ""},
        {"Ann", " @Name\r\n@EndString", {kEnter}, "Ann"},
        {"Ann", "@Name @Default = \"Bob\" @EndString", {kEnter}, "Bob"},
        {"Ann", "@Name @EndString", {'s', kEnter}, "Anns"},
        {"Ann", "@Name @EndString", {kEsc, kEnter}, ""},
    };
    for (const Case& c : cases) {
        next_case();
        // Each case must begin without the answer of the one before. A null text starts as an
        // empty field, and Enter then stores an empty string, not null.
        name->text = nullptr;
        if (c.start) set_var_text(*name, c.start);
        EXPECT_EQ(run_block(get_string, c.script, c.keys), -1) << c.script;
        ASSERT_NE(name->text, nullptr);
        EXPECT_STREQ(name->text, c.stored) << c.script;
    }
}

TEST_F(TextInputTest, LongTextsAreCut) {
    // Both texts are longer than the block keeps: of the 300 characters of the default, 255 reach
    // the variable.
    std::string prompt(120, 'p'), text(300, 't');
    EXPECT_EQ(run_block(get_string,
                        "@Name @Prompt = \"" + prompt + "\" @Default = \"" + text + "\" @EndString",
                        {kEnter}),
              -1);
    EXPECT_EQ(name->text, std::string(255, 't'));
    // The field's box takes at most 72 characters of the 99 kept.
    EXPECT_NE(key_waits()[0].rows[size_t(key_waits()[0].cursor_row - 1)].find(std::string(72, 'p')),
              std::string::npos);
}

TEST_F(TextInputTest, IntegerAnswers) {
    // Esc followed by Enter leaves an empty field, which counts as 0. A letter is refused with one
    // beep and the digits around it are kept, so '1', 'x', '2' gives 12.
    struct Case {
        int32_t start;
        const char* script;
        std::initializer_list<uint16_t> keys;
        int32_t stored;
        unsigned beeps;
    } cases[] = {
        {7, "@Count @EndInteger", {kEnter}, 7, 0},
        {-5, "@Count @EndInteger", {kEnter}, -5, 0},
        {7, "@Count @Default = 42 @EndInteger", {kEnter}, 42, 0},
        {7, "@Count @EndInteger", {kEsc, kEnter}, 0, 0},
        {7, "@Count @EndInteger", {kEsc, '1', 'x', '2', kEnter}, 12, 1},
        {0, "@Count @Default = -2147483647 @EndInteger", {kEnter}, -2147483647, 0},
    };
    for (const Case& c : cases) {
        next_case();
        count->int_value = c.start;
        // The beep counter keeps running from case to case, so only the difference over this run
        // is compared.
        unsigned beeps = bios_beep_count();
        EXPECT_EQ(run_block(get_integer, c.script, c.keys), -1) << c.script;
        EXPECT_EQ(count->int_value, c.stored) << c.script;
        EXPECT_EQ(bios_beep_count() - beeps, c.beeps) << c.script;
    }
}

TEST_F(TextInputTest, TheNumberFieldTakesSeventeenDigits) {
    open_script("@Count @EndInteger");
    push_keys({kEsc});
    // Eighteen digits are typed: the first seventeen are accepted and the last one only beeps.
    push_text("123456789012345678");
    push_keys({kEnter});
    unsigned beeps = bios_beep_count();
    EXPECT_EQ(run_to_exit([&] { get_integer(handle, project); }), -1);
    EXPECT_EQ(bios_beep_count() - beeps, 1u);
    // 12345678901234567 modulo 2^32 is 1567312775, which is the value stored.
    EXPECT_EQ(count->int_value, int32_t(uint32_t(12345678901234567ull))); // wraps as 32-bit arithmetic
}

TEST_F(TextInputTest, DefaultPrompts) {
    EXPECT_EQ(run_block(get_string, "@Name @EndString", {kEnter}), -1);
    EXPECT_NE(key_waits()[0].rows[size_t(key_waits()[0].cursor_row - 1)].find(" Enter Text: "),
              std::string::npos);
    next_case();
    EXPECT_EQ(run_block(get_integer, "@Count @EndInteger", {kEnter}), -1);
    EXPECT_NE(key_waits()[0].rows[size_t(key_waits()[0].cursor_row - 1)].find("Enter number:"),
              std::string::npos);
}

TEST_F(TextInputTest, ReportsAMissingOrWrongTarget) {
    insert_var(project, "@WHERE", kVarDir, 0);
    // The flag integer chooses the handler. A word without @ or a missing name is reported as
    // something expected, while an unknown variable or one of the wrong type is reported as
    // unexpected, in upper case. The default 2147483648 wraps to -2147483648 before the range
    // check, so it is reported as too low, not too high.
    struct Case {
        bool integer;
        const char* script;
        std::vector<std::string> lines;
    } cases[] = {
        {false, "\r\nName @EndString", expected(2, "a string variable name")},
        {false, "@Count @EndString", unexpected(1, "@COUNT")},
        {false, "@Nobody @EndString", unexpected(1, "@NOBODY")},
        {false, "@EndString", expected(1, "a string variable name")},
        {true, "@Name @EndInteger", unexpected(1, "@NAME")},
        {true, " 12 @EndInteger", expected(1, "a integer variable name")},
        {true,
         "@Count\r\n@Default = 2147483648 @EndInteger",
         {"-2147483648 is too low for @Default -- number must be at least -21474836", "47",
          "Press the [Esc] key..."}}, // the box wraps the long line
        {true, "@Count\r\n@Default = \"7\" @EndInteger", expected(2, "a number")},
        {true, "@Count\r\ntext", unexpected(2, "end of file")},
        {false, "@Name @Set @EndString", unexpected(1, "@SET")},
    };
    for (const Case& c : cases) {
        next_case();
        // No keys are queued here, since these scripts stop before the question is asked.
        Stop s = c.integer ? stop_block(get_integer, c.script) : stop_block(get_string, c.script);
        EXPECT_EQ(s.status, 1) << c.script;
        EXPECT_EQ(s.lines, c.lines) << c.script;
    }
}

TEST_F(TextInputTest, GotoLeavesWithoutAsking) {
    EXPECT_EQ(run_block(get_integer, "@Count @Default = 3 @Goto Away @EndInteger"), -1);
    EXPECT_TRUE(left_by_goto);
    EXPECT_TRUE(key_waits().empty());
    // The default 3 was read before @Goto, but it is not stored when the block is left this way.
    EXPECT_EQ(count->int_value, 0);
}
