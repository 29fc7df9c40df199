/*
 * Checks how script variables are stored and looked up, how a declaration block creates them, and
 * how script errors and notices reach the user. stop_of runs a piece of code and gives back a
 * status with the lines of the box: -1 where the code returned normally, 1 where an error ended
 * the run. The counter g_runs is shared by the handlers and by tests of two groups, so a test that
 * counts has to reset it first.
 */
#include "script/variables.h"
#include "script_support.h"
#include "ui/reports.h"

#include <string>

namespace {

int g_runs = 0;
void counting_builtin(Project&, DosHandle, Variable& self) {
    ++g_runs;
    self.int_value = 11;
}
void once_builtin(Project&, DosHandle, Variable& self) {
    ++g_runs;
    self.char_value = 'C';
    self.flags &= uint8_t(~kVarFunction); // the value stays; later look-ups read it
}

class Variables : public ScriptTest {};

TEST_F(Variables, NamesHashAndResolveWithoutRegardToCase) {
    // The leading @ does not enter the hash, so COUNT and @COUNT fall into the same bucket. The
    // look-up must compare the full names to keep them apart, as the nullptr below shows.
    EXPECT_EQ(variable_hash("@COUNT"), variable_hash("COUNT"));
    EXPECT_EQ(variable_hash("@"), variable_hash("@") % kVariableBuckets);
    Variable* count = insert_var(project, "@Count", kVarInteger, 0);
    EXPECT_STREQ(count->name, "@COUNT");
    EXPECT_EQ(find_var("@count"), count);
    EXPECT_EQ(find_var("@COUNT"), count);
    EXPECT_EQ(find_var("COUNT"), nullptr) << "with and without the @ are two names";
    Variable* newer = insert_var(project, "@COUNT", kVarQString, 0);
    EXPECT_EQ(find_var("@COUNT"), newer) << "the most recent record is found first";
    Variable* simulate = find_var("SIMULATE");
    EXPECT_NE(simulate, insert_var(project, "@SIMULATE", kVarInteger, 0));
    EXPECT_EQ(find_var("SIMULATE"), simulate);
    EXPECT_EQ(get_var(project, "SIMULATE"), simulate);
    Stop s = stop_of([&] { get_var(project, "@MISSING"); });
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.lines, error_lines("Nonexistent variable \"@MISSING\" referenced!"));
}

TEST_F(Variables, HandlersRunOnlyWhenEvaluating) {
    Variable* fn = register_builtin(project, "@FN", kVarInteger, counting_builtin);
    EXPECT_EQ(fn->flags, kVarFunction | kVarReadOnly);
    g_runs = 0;
    // The last argument decides on evaluation: with 0 the record is found and its handler left
    // alone, with 1 the handler runs and fills in the value.
    EXPECT_EQ(lookup_var(project, handle, "@FN", 0), fn);
    EXPECT_EQ(g_runs, 0);
    lookup_var(project, handle, "@FN", 1);
    EXPECT_EQ(fn->int_value, 11);
    get_var(project, "@FN");
    EXPECT_EQ(g_runs, 1) << "get_var never calls the handler";
    register_builtin(project, "@ONCE", kVarDrive, once_builtin);
    lookup_var(project, handle, "@ONCE", 1);
    lookup_var(project, handle, "@ONCE", 1);
    EXPECT_EQ(g_runs, 2);
    EXPECT_EQ(find_var("@ONCE")->char_value, 'C');
}

class Declarations : public ScriptTest {
  protected:
    // at_goto is written only if declare_block returns; when an error stops the run, the caller's
    // value stays as it was.
    Stop declare(const std::string& text, bool* at_goto = nullptr) {
        next_case();
        open_script(text);
        return stop_of([&] {
            bool g = declare_block(handle, project);
            if (at_goto) *at_goto = g;
        });
    }
};

TEST_F(Declarations, TypedVariablesWithOptionalValues) {
    Stop s = declare("@Integer @N = 5 @Integer @Zero\r\n"
                     "@QString @S = \"text\" @Dir @P = \"c:\\\\tools\" @Drive @D = d\r\n"
                     "\"any string\" @Q C @L @Byte @B = 300\r\n"
                     "@If (0) @Integer @Skipped @EndIf @EndVars");
    EXPECT_EQ(s.status, -1);
    EXPECT_EQ(find_var("@N")->int_value, 5);
    EXPECT_EQ(find_var("@ZERO")->int_value, 0);
    EXPECT_STREQ(find_var("@S")->text, "text");
    // The script text holds two backslashes, which are read as one. A @Dir value loses its drive,
    // is put in upper case and gets a closing backslash.
    EXPECT_STREQ(find_var("@P")->text, "\\TOOLS\\");
    EXPECT_EQ(find_var("@D")->char_value, 'D');
    EXPECT_EQ(find_var("@Q")->type, kVarQString) << "a quoted string selects @QString";
    EXPECT_EQ(find_var("@L")->type, kVarByte) << "a single letter selects @Byte";
    // Only the low byte is kept: 300 - 256 = 44.
    EXPECT_EQ(find_var("@B")->char_value, 300 & 0xFF);
    EXPECT_EQ(find_var("@SKIPPED"), nullptr);
    EXPECT_EQ(find_var("@N")->flags, 0);
}

TEST_F(Declarations, GotoLeavesTheBlock) {
    bool at_goto = false;
    EXPECT_EQ(declare("@Integer @A @Goto there", &at_goto).status, -1);
    EXPECT_TRUE(at_goto);
    // The block ends without using up the @Goto, so the caller's next token() still reads it.
    EXPECT_EQ(token(), kTokGoto);
}

TEST_F(Declarations, MistakesStopTheRun) {
    register_builtin(project, "@STRLEN", kVarInteger, counting_builtin);
    g_runs = 0;
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"@Integer @N @Integer @n ", error_lines("Creating duplicate variable with the name @N")},
        {"@Integer @StrLen ", error_lines("Creating duplicate variable with the name @STRLEN")},
        {"@Integer N", expected(1, "@")},
        {"@Integer @", expected(1, "variable identifier")},
        {"@Integer @A1\r\n", unexpected(2, "End of file")},
        {"@Integer @A2 junk", unexpected(1, "junk")},
        {"@Integer @A3 @Display", unexpected(1, "@DISPLAY")},
    };
    for (const Case& c : cases) {
        Stop s = declare(c.text);
        EXPECT_EQ(s.status, 1) << c.text;
        EXPECT_EQ(s.lines, c.lines) << c.text;
    }
    EXPECT_EQ(g_runs, 1) << "the built-in ran before the duplicate was reported";
}

class Reports : public ScriptTest {};

TEST_F(Reports, SyntaxErrorsQuoteTheTextWithScriptAndLine) {
    set_exit_code(7);
    open_script("first\r\nsecond");
    token();
    token();
    Stop s = stop_of([] { syntax_unexpected("%s", lexer.token_text); });
    EXPECT_EQ(s.status, 1) << "whatever exit code the script had set";
    EXPECT_EQ(s.lines,
              (std::vector<std::string>{"SCRIPT FILE: C:\\S.TXT LINE: 2 SYNTAX ERROR:", "", "\"second\"", "",
                                        "was not expected", "", "Press the [Esc] key..."}));
    next_case();
    s = stop_of([] { syntax_expected("a drive letter"); });
    EXPECT_EQ(s.lines, expected(2, "a drive letter"));
}

TEST_F(Reports, LongTextsAreCutButTheVerdictStays) {
    std::string text(2000, 'x');
    Stop s = stop_of([&] { syntax_unexpected("%s", text.c_str()); });
    ASSERT_GE(s.lines.size(), 4u);
    EXPECT_LE(s.lines.size(), 21u) << "the box can still be shown";
    // An empty line and the key prompt follow the verdict, so it is third from the end. The check
    // for at least four lines keeps this index in range.
    EXPECT_EQ(s.lines[s.lines.size() - 3], "was not expected");
    std::string many;
    for (int i = 0; i < 100; ++i) many += "line\n";
    next_case();
    s = stop_of([&] { script_error("%s", many.c_str()); });
    EXPECT_EQ(s.status, 1);
    EXPECT_LE(s.lines.size(), 21u);
}

TEST_F(Reports, NoticesReturnAfterAKey) {
    push_keys({'x'});
    script_notice("Warning %d", 5);
    ASSERT_EQ(key_waits().size(), 1u);
    EXPECT_EQ(lines_at_wait(key_waits()[0], notice_box), std::vector<std::string>{"Warning 5"});
}

} // namespace
