/*
 * Compiles whole scripts whose questions are answered while they are being read, with the keys
 * queued beforehand. The checks look at the variables the answers end up in and at the question
 * text on screen at each wait, including when a jump goes back into a block.
 */
#include "compiler_support.h"
#include "script/input_subdir.h"

using namespace ui_keys;

namespace {

class InputCompileTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        trim_dir_reset();
        // The directory blocks store their answer through this pointer, and the tests read it
        // there.
        project.subdir_var = insert_var(project, "@SUBDIR", kVarDir, 0);
        insert_var(project, "@ASSUMEHARDDISK", kVarInteger, 0);
    }
    static bool shows(const KeyWait& w, const char* text) {
        for (const std::string& row : w.rows)
            if (row.find(text) != std::string::npos) return true;
        return false;
    }
};

} // namespace

TEST_F(InputCompileTest, QuestionsAnsweredWhileTheScriptIsRead) {
    // Keys are queued in question order: Enter takes the drive; Esc, "game" and Enter answer the
    // directory; Esc, '4' and Enter answer the number. The directory is stored in capitals with a
    // backslash at both ends.
    push_keys({kEnter, kEsc});
    push_text("game");
    push_keys({kEnter, kEsc, '4', kEnter});
    compile_clean("@DefineProject @OutDrive = C @EndProject\r\n"
                  "@GetOutDrive Where to? @EndOutDrive\r\n"
                  "@GetDir\r\nInto which directory?\r\n@EndSubdir\r\n"
                  "@GetInteger @Count\r\nHow many?\r\n@EndInteger\r\n"
                  "@Display Done: @Subdir @EndDisplay\r\n");
    EXPECT_EQ(project.outdrive_var->char_value, 'C');
    EXPECT_STREQ(project.subdir_var->text, "\\GAME\\");
    EXPECT_EQ(count(), 4);
    ASSERT_GE(key_waits().size(), 2u);
    EXPECT_TRUE(shows(key_waits()[0], "Where to?"));
    EXPECT_TRUE(shows(key_waits()[1], "Into which directory?"));
    EXPECT_FALSE(shows(key_waits()[1], "Where to?")); // the window was cleared after the drive
}

TEST_F(InputCompileTest, AJumpBackIntoABlockAsksAgainFromTheLabel) {
    push_keys({kEnter, kEnter});
    // The first pass raises @COUNT from 0 to 1, and 1 < 2 jumps back to the label. The second pass
    // makes it 2 and goes on, so there are exactly two questions and one Enter for each.
    compile_clean("@DefineProject @OutDrive = C @EndProject\r\n"
                  "@GetSubdir\r\nfirst question\r\n"
                  "again:\r\nsecond question\r\n@Default = \"\\\\APP\"\r\n@EndSubdir\r\n"
                  "@COUNT = (@COUNT + 1)\r\n@If (@COUNT < 2) @Goto again @EndIf\r\n");
    ASSERT_EQ(key_waits().size(), 2u);
    EXPECT_TRUE(shows(key_waits()[0], "first question"));
    EXPECT_FALSE(shows(key_waits()[1], "first question"));
    EXPECT_TRUE(shows(key_waits()[1], "second question"));
    EXPECT_STREQ(project.subdir_var->text, "\\APP\\");
}
