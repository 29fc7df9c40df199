/*
 * Runs the group selection block and checks the list on screen, the letters selected afterwards
 * and the error lines. The selection lives outside the block and is reached through f_setgroups,
 * so every test starts by emptying it and may preset letters before the run. A plain list adds the
 * chosen letter to it, while check boxes start from it and write back the state of each listed
 * item. Layout checks count screen columns, with the two frame columns around the list included.
 */
#include "input_support.h"
#include "script/selection.h"

using namespace input_keys;

namespace {

class GroupsTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        // The selection outlasts a block, so letters left by an earlier test would show up in
        // selected().
        f_setgroups(project, 0, kSelFlush);
    }
    // Asks for the letters in order from A to Z, so the result does not depend on the order in
    // which they were added.
    std::string selected() {
        std::string letters;
        for (char c = 'A'; c <= 'Z'; ++c)
            if (f_setgroups(project, c, kSelQuery)) letters += c;
        return letters;
    }
    void select(const char* letters) {
        for (; *letters; ++letters) f_setgroups(project, *letters, kSelAdd);
    }
    // Builds one @Set line per item. The letters wrap after Z, so a 27th item would use A again.
    static std::string items(int count, size_t length = 5) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += "@Set " + std::string(1, char('A' + i % 26)) + " = \"" + std::string(length, 'd') + "\"\r\n";
        return s;
    }
};

} // namespace

TEST_F(GroupsTest, ASingleChoiceAddsTheChosenGroup) {
    select("A");
    EXPECT_EQ(run_block(get_groups,
                        "Pick one\r\n@Prompt = \"x\" @Set a = \"Program files\"\r\n"
                        "@Set B = \"Examples\"\r\n@EndGroups",
                        {kDown, kEnter}),
              -1);
    // 13 characters: 16 wide, centred from column 32.
    EXPECT_EQ(list_rows(key_waits()[0], 32, 17, 2),
              (std::vector<std::string>{"  Program files", "  Examples"}));
    // The frame adds a column on each side: 16 columns from 32 become 18 from 31.
    EXPECT_EQ(key_waits()[0].rows[7].substr(31, 18), std::string(18, '\xDF'));
    EXPECT_EQ(highlighted(key_waits()[1], 32), 1);
    // A was selected beforehand and stays, since a single choice only adds. The lower-case "a" of
    // the script is taken as a group letter as well.
    EXPECT_EQ(selected(), "AB");
    EXPECT_FALSE(left_by_goto);
}

TEST_F(GroupsTest, CheckBoxesStartFromTheSelectionAndReplaceIt) {
    select("ACD");
    EXPECT_EQ(run_block(get_groups,
                        "@Checkbox @Set A = \"One\" @Set B = \"Two\" @Set C = \"Three\" @EndGroups",
                        {kSpace, kSpace, kEnter}),
              -1);
    // 5 characters: 12 wide from column 34; the marks fill columns 42-45.
    std::vector<std::string> marks;
    for (int r = 5; r < 8; ++r) marks.push_back(key_waits()[0].rows[size_t(r)].substr(42, 4));
    EXPECT_EQ(marks, (std::vector<std::string>{" YES", " NO ", " YES"}));
    EXPECT_EQ(selected(), "BCD"); // D is no item of the list and stays
}

TEST_F(GroupsTest, ListsOfMoreThanThirteenItemsScroll) {
    // End jumps to the 14th item, N. Only 13 rows fit, from row 5 to row 17, so the list must have
    // scrolled for Enter to take N.
    EXPECT_EQ(run_block(get_groups, items(14) + "@EndGroups", {kEnd, kEnter}), -1);
    const KeyWait& wait = key_waits()[0];
    EXPECT_EQ(wait.rows[17].substr(36, 7), "  ddddd");
    EXPECT_EQ(static_cast<uint8_t>(wait.rows[18][36]), 0xDF); // the frame below 13 rows
    EXPECT_EQ(selected(), "N");
}

TEST_F(GroupsTest, ATooWideListIsShownAfterAWarning) {
    // A text of 76 characters is warned about but still accepted, so the first Enter answers the
    // warning and the second chooses. With two blanks in front it fills the 78 columns inside the
    // frame.
    EXPECT_EQ(run_block(get_groups, "@Set A = \"" + std::string(76, 'w') + "\" @EndGroups", {kEnter, kEnter}),
              -1);
    ASSERT_EQ(key_waits().size(), 2u);
    EXPECT_EQ(lines_at_wait(key_waits()[0], notice_box),
              (std::vector<std::string>{"WARNING: @SET string too long"}));
    // Kept inside the screen: the frame from column 0 to 79.
    EXPECT_EQ(key_waits()[1].rows[4], std::string(80, '\xDC'));
    EXPECT_EQ(key_waits()[1].rows[5].substr(1, 78), "  " + std::string(76, 'w'));
    EXPECT_EQ(selected(), "A");
    // Check boxes: the widest description the mark leaves room for, and the items given before the
    // boxes were asked for may be longer.
    next_case();
    // Removes the A chosen in the first half, so that the last check sees the second run alone.
    f_setgroups(project, 0, kSelFlush);
    EXPECT_EQ(run_block(get_groups,
                        "@Set B = \"" + std::string(76, 'w') + "\" @Checkbox @Set C = \"" +
                            std::string(73, 'c') + "\" @EndGroups",
                        {kEnter, kSpace, kEnter}),
              -1);
    EXPECT_EQ(key_waits()[1].rows[4], std::string(80, '\xDC'));
    // The mark needs 5 of the 78 columns and the leading blanks 2, so the 76 characters given
    // before @Checkbox are shown cut to 71.
    EXPECT_EQ(key_waits()[1].rows[5].substr(1, 78), "  " + std::string(71, 'w') + " NO  ");
    EXPECT_EQ(selected(), "B");
}

TEST_F(GroupsTest, EscAbortsTheInstallation) {
    // An abort ends the run with the exit code set here, not with a fixed number; the Enter
    // answers the notice.
    set_exit_code(4);
    EXPECT_EQ(run_block(get_groups, "@Set A = \"a\" @EndGroups", {kEsc, kEnter}), 4);
    EXPECT_EQ(lines_at_wait(key_waits().back(), notice_box),
              (std::vector<std::string>{"Aborting installation"}));
    EXPECT_EQ(selected(), "");
}

TEST_F(GroupsTest, ReportsWrongItems) {
    struct Case {
        std::string script;
        std::vector<std::string> lines;
    } cases[] = {
        {"\r\n@Set 1 = \"x\"", expected(2, "a group designation letter")},
        {items(26) + "@Set Z = \"27\"", error_lines("only 26 groups are allowed")},
        {"@Set A = \"" + std::string(77, 'x') + "\"", error_lines("string too long")},
        {"@Checkbox @Set A = \"" + std::string(74, 'x') + "\"", error_lines("string too long")},
        {"Nothing to choose\r\n@EndGroups", expected(2, "@SET")},
        {"@Set A = \"a\"\r\n", unexpected(2, "end of file")},
        {"@Set A = \"a\" @Option", unexpected(1, "@OPTION")},
    };
    for (const Case& c : cases) {
        next_case();
        Stop s = stop_block(get_groups, c.script);
        EXPECT_EQ(s.status, 1) << c.script;
        EXPECT_EQ(s.lines, c.lines) << c.script;
    }
}

TEST_F(GroupsTest, GotoLeavesWithoutAsking) {
    EXPECT_EQ(run_block(get_groups, "@Set A = \"a\" @Goto Skip @EndGroups"), -1);
    EXPECT_TRUE(left_by_goto);
    EXPECT_TRUE(key_waits().empty());
    // The item was read before the jump, but reading it must not select its group.
    EXPECT_EQ(selected(), "");
}
