/*
 * Runs get_option on small scripts and checks the exit status, the screen captured at a key wait,
 * and which options are selected in the project afterwards. InputTest's run_block queues the keys
 * and gives -1 when the handler returns; stop_block collects the report when a script error ends
 * the run. Selections are read back through option() with kSelQuery, so the fixture flushes them
 * before each test.
 */
#include "input_support.h"
#include "script/selection.h"

using namespace input_keys;

namespace {

class OptionsTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        option(project, 0, kSelFlush);
    }
    // Probes the numbers 0 to up_to one by one, so the result is in ascending order. An option
    // above 20 goes unnoticed unless the caller raises the limit.
    std::vector<int> set_options(int up_to = 20) {
        std::vector<int> set;
        for (int n = 0; n <= up_to; ++n)
            if (option(project, uint16_t(n), kSelQuery)) set.push_back(n);
        return set;
    }
    // Numbers the items from 0 to count - 1 and leaves out @EndOption, which the caller adds when
    // the block is to be complete.
    static std::string items(int count, size_t length = 4) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += "@Option " + std::to_string(i) + " = \"" + std::string(length, 'o') + "\"\r\n";
        return s;
    }
};

} // namespace

TEST_F(OptionsTest, ASingleChoiceSetsTheChosenOption) {
    option(project, 5, kSelAdd);
    EXPECT_EQ(
        run_block(get_option, "@Option 5 = \"Five\"\r\n@Option 7 = \"Seven\"\r\n@EndOption", {kDown, kEnter}),
        -1);
    // 5 characters: 9 wide, centred from column 35.
    EXPECT_EQ(list_rows(key_waits()[0], 35, 10, 2), (std::vector<std::string>{"  Five", "  Seven"}));
    // Option 5 was selected before the block ran and stays so: a single choice adds 7 without
    // clearing the others.
    EXPECT_EQ(set_options(), (std::vector<int>{5, 7}));
}

TEST_F(OptionsTest, CheckBoxesClearWhatIsLeftUnchecked) {
    option(project, 3, kSelAdd);
    option(project, 9, kSelAdd);
    EXPECT_EQ(
        run_block(get_option,
                  "@Checkbox\r\n@Option 3 = \"Three\" @Option 4 = \"Four\" @Option 9 = \"Nine\" @EndOption",
                  {kSpace, kEnter}),
        -1);
    std::vector<std::string> marks;
    // The first key wait comes before Space takes effect, so 3 and 9 still read YES here. Space
    // then unchecks the first row, which leaves only 9.
    for (int r = 5; r < 8; ++r) marks.push_back(key_waits()[0].rows[size_t(r)].substr(42, 4));
    EXPECT_EQ(marks, (std::vector<std::string>{" YES", " NO ", " YES"}));
    EXPECT_EQ(set_options(), (std::vector<int>{9}));
    // After a flush every box starts unchecked.
    next_case();
    option(project, 0, kSelFlush);
    EXPECT_EQ(run_block(get_option, "@Checkbox @Option 9 = \"Nine\" @EndOption", {kEnter}), -1);
    EXPECT_EQ(key_waits()[0].rows[5].substr(42, 4), " NO ");
    EXPECT_EQ(set_options(), std::vector<int>{});
}

TEST_F(OptionsTest, SixHundredOptionsAreAllowed) {
    // The items run from 0 to 599, so End followed by Enter picks 599. One item more is refused in
    // ReportsWrongItems.
    EXPECT_EQ(run_block(get_option, items(600) + "@EndOption", {kEnd, kEnter}), -1);
    EXPECT_TRUE(option(project, 599, kSelQuery));
}

TEST_F(OptionsTest, EscEndsTheRun) {
    EXPECT_EQ(run_block(get_option, "@Option 1 = \"x\" @EndOption", {kEsc, kEnter}), 0);
    EXPECT_EQ(lines_at_wait(key_waits().back(), notice_box)[0], "Execution terminated.");
}

TEST_F(OptionsTest, ReportsWrongItems) {
    struct Case {
        std::string script;
        std::vector<std::string> lines;
    } cases[] = {
        {"@Option 70000 = \"x\"",
         error_lines("70000 is too high for @Option -- number may be at most 65535")},
        {"@Option -1 = \"x\"", error_lines("-1 is too low for @Option -- number must be at least 0")},
        {"\r\n@Option x", expected(2, "a number")},
        {items(601), error_lines("Too many options in one @GetOption block; limit is 600")},
        {"@Option 1 = \"" + std::string(77, 'x') + "\"", error_lines("string too long")},
        {"@Checkbox @Option 1 = \"" + std::string(74, 'x') + "\"", error_lines("string too long")},
        {"@Option 1 = \"" + std::string(72, 'x') + "\" @EndOption", error_lines("@OPTION string too long")},
        {"@Checkbox @Option 1 = \"" + std::string(68, 'x') + "\" @EndOption",
         error_lines("@OPTION string too long")},
        {"\r\n\r\n@EndOption", expected(3, "@OPTION")},
        {"@Option 1 = \"a\"", unexpected(1, "end of file")},
        {"@Set", unexpected(1, "@SET")},
    };
    for (const Case& c : cases) {
        next_case();
        Stop s = stop_block(get_option, c.script);
        // The script is cut to 40 characters in the failure message because the one with 601 items
        // is very long.
        EXPECT_EQ(s.status, 1) << c.script.substr(0, 40);
        EXPECT_EQ(s.lines, c.lines) << c.script.substr(0, 40);
    }
    // 71 characters fit.
    next_case();
    EXPECT_EQ(run_block(get_option, "@Option 1 = \"" + std::string(71, 'x') + "\" @EndOption", {kEnter}), -1);
}

TEST_F(OptionsTest, GotoLeavesWithoutAsking) {
    // Option 1 has already been read when @Goto is met, yet nothing is shown or selected.
    EXPECT_EQ(run_block(get_option, "@Option 1 = \"a\" @Goto Skip @EndOption"), -1);
    EXPECT_TRUE(left_by_goto);
    EXPECT_TRUE(key_waits().empty());
    EXPECT_EQ(set_options(), std::vector<int>{});
}
