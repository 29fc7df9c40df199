/*
 * Checks trim_dir and the get_subdir block, which asks for a directory and stores it in upper case
 * between backslashes. A test opens a script, queues keys and runs the handler, then reads the
 * target variable and the screen rows kept at the key waits. The target is project.subdir_var
 * unless the script names another directory variable first.
 */
#include "input_support.h"
#include "script/input_subdir.h"

using namespace input_keys;

namespace {

class SubdirTest : public InputTest {
  protected:
    // The screen row that shows text, at the key wait, or -1.
    static int row_with(const KeyWait& wait, const std::string& text) {
        for (int r = 0; r < kVideoRows; ++r)
            if (wait.rows[size_t(r)].find(text) != std::string::npos) return r;
        return -1;
    }
};

} // namespace

TEST(TrimDir, DropsOneClosingBackslash) {
    // This test has no fixture, so it does the start and the reset itself; InputTest::SetUp does
    // the reset for the others.
    start_ui();
    trim_dir_reset();
    EXPECT_EQ(trim_dir(nullptr), nullptr);
    // Only one backslash goes, so two at the end leave one. A lone backslash stays, while "C:\"
    // does lose its own. A text of 300 characters comes back as 254.
    struct Case {
        std::string text, trimmed;
    } cases[] = {{"\\APP\\", "\\APP"}, {"\\", "\\"}, {"C:\\", "C:"},
                 {"\\A\\\\", "\\A\\"}, {"", ""},     {std::string(300, 'X'), std::string(254, 'X')}};
    for (const Case& c : cases) EXPECT_EQ(trim_dir(c.text.c_str()), c.trimmed) << c.text;
    EMemFreeAll();
    trim_dir_reset();
}

TEST_F(SubdirTest, TheAnswerBecomesADirectoryBetweenBackslashes) {
    // An empty answer and a lone backslash both give the root, and backslashes already typed at
    // either end are not doubled.
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {{"app", "\\APP\\"}, {"\\", "\\"},        {"", "\\"}, {"games\\app", "\\GAMES\\APP\\"},
                 {"x\\", "\\X\\"},   {"\\Dos", "\\DOS\\"}};
    for (const Case& c : cases) {
        next_case();
        open_script("@EndSubdir");
        push_keys({kEsc}); // empties the field
        push_text(c.typed);
        push_keys({kEnter});
        // Calls run_to_exit directly because the answer is queued with push_text between two keys,
        // while run_block takes just a list of keys.
        EXPECT_EQ(run_to_exit([&] { get_subdir(handle, project); }), -1) << c.typed;
        EXPECT_STREQ(project.subdir_var->text, c.stored) << c.typed;
    }
}

TEST_F(SubdirTest, TheFieldStartsWithTheTargetWithoutItsClosingBackslash) {
    // The script itself writes each backslash twice inside quotes, hence four in the C++ literal.
    // In the last case the leading spaces are shown in the field but dropped from the stored
    // directory.
    struct Case {
        const char* script;
        const char* shown;
        const char* stored;
    } cases[] = {
        {"@EndSubdir", "\\", "\\"},
        {"@Default = \"\\\\games\\\\app\\\\\" @EndSubdir", "\\GAMES\\APP", "\\GAMES\\APP\\"},
        {"@Default = \"  tools \" @EndSubdir", "  TOOLS", "\\TOOLS\\"},
    };
    for (const Case& c : cases) {
        next_case();
        // Without this the directory stored by the previous case would be the starting text of the
        // next.
        set_var_text(*project.subdir_var, "");
        EXPECT_EQ(run_block(get_subdir, c.script, {kEnter}), -1) << c.script;
        ASSERT_EQ(key_waits().size(), 1u);
        // The two spaces after the text make sure it ends there: a field still showing
        // "\GAMES\APP\" would not match.
        EXPECT_NE(row_with(key_waits()[0], std::string(c.shown) + "  "), -1) << c.script;
        EXPECT_STREQ(project.subdir_var->text, c.stored) << c.script;
    }
}

TEST_F(SubdirTest, PromptAndFieldStandBelowTheBodyText) {
    // The cursor starts on row 1 and the two line breaks move it down by two, so the body text
    // lands on row 3.
    EXPECT_EQ(run_block(get_subdir, "\r\n\r\nInstall into:\r\n@Prompt = \"Where?\"@EndSubdir", {kEnter}), -1);
    const KeyWait& wait = key_waits()[0];
    EXPECT_EQ(row_with(wait, "Install into:"), 3);
    EXPECT_EQ(row_with(wait, "Where?"), 4); // the field's box: title in its top border
    EXPECT_EQ(wait.cursor_row, 5);
    // The default prompt.
    next_case();
    EXPECT_EQ(run_block(get_subdir, "@EndSubdir", {kEnter}), -1);
    EXPECT_NE(row_with(key_waits()[0], " Please Enter The Subdirectory Name: "), -1);
}

TEST_F(SubdirTest, ADirectoryVariableNamedFirstIsTheTarget) {
    Variable* other = insert_var(project, "@DATADIR", kVarDir, 0);
    set_var_text(*project.subdir_var, "\\KEEP\\");
    // Esc empties the field before 'd' is typed. The script's @DataDir finds the variable inserted
    // as @DATADIR, so case does not matter.
    EXPECT_EQ(run_block(get_subdir, "  @DataDir\r\n@EndSubdir", {kEsc, 'd', kEnter}), -1);
    EXPECT_STREQ(other->text, "\\D\\");
    EXPECT_STREQ(project.subdir_var->text, "\\KEEP\\");
}

TEST_F(SubdirTest, EscOnAnEmptyFieldEndsTheRun) {
    // The field opens with a backslash in it, so the first Esc only clears it and the second, on
    // the empty field, ends the run with status 0.
    EXPECT_EQ(run_block(get_subdir, "@EndSubdir", {kEsc, kEsc, kEnter}), 0);
    EXPECT_EQ(lines_at_wait(key_waits().back(), notice_box)[0], "Execution terminated.");
}

TEST_F(SubdirTest, GotoAndEndOfInputLeaveTheBody) {
    EXPECT_EQ(run_block(get_subdir, "@Prompt = \"x\" @Goto There"), -1);
    EXPECT_TRUE(left_by_goto);
    EXPECT_TRUE(key_waits().empty());
    next_case();
    Stop s = stop_block(get_subdir, "@Default = \"a\"\r\n");
    EXPECT_EQ(s.lines, unexpected(2, "end of file"));
}

TEST_F(SubdirTest, ALabelInTheBodyIsRecordedNotShown) {
    EXPECT_EQ(run_block(get_subdir, "\r\nAgain:\r\nBody text\r\n@EndSubdir", {kEnter}), -1);
    // The label is stored under its upper-case name with the prefix LABEL_, together with the
    // script line it stands on.
    Variable* label = find_var("LABEL_AGAIN");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->type, kVarLabel);
    EXPECT_EQ(label->line, 2u);
    EXPECT_EQ(row_with(key_waits()[0], "Again"), -1);
    EXPECT_NE(row_with(key_waits()[0], "Body text"), -1);
}
