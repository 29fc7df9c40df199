/*
 * Runs single assignment statements against a prepared set of variables and checks the stored
 * value or the error that stops the run. A statement is opened as a script, its first token is
 * read, and assign gets that token and reads the rest itself. It returns 1 when it took the
 * statement and 0 when the statement is not an assignment. Variables keep their values between the
 * statements of one test, and some rows build on earlier ones.
 */
#include "script/assign.h"
#include "script_support.h"

#include <string>

namespace {

// Counts the calls of the built-in below. It outlives the fixture, so a test must zero it before
// counting.
int g_runs = 0;
void counting_builtin(Project&, DosHandle, Variable& self) {
    ++g_runs;
    self.int_value = 3;
}

class Assignment : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        insert_var(project, "@N", kVarInteger, 0);
        insert_var(project, "@B", kVarByte, 0);
        insert_var(project, "@STR", kVarQString, 0);
        insert_var(project, "@P", kVarDir, 0);
        insert_var(project, "@D", kVarDrive, 0);
        set_var_text(*insert_var(project, "@T", kVarQString, 0), "from @T");
        insert_var(project, "@E", kVarDrive, 0)->char_value = 'E';
        // Too large for 16 bits, so a copy through a narrower type would show. Stored in a byte
        // variable it becomes 70,000 - 273 x 256 = 112.
        insert_var(project, "@M", kVarInteger, 0)->int_value = 70000;
        insert_var(project, "@RAMTOTAL", kVarInteger, kVarReadOnly | kVarSimSettable)->int_value = 640;
        insert_var(project, "@TRUE", kVarInteger, kVarReadOnly)->int_value = 1;
        // The project's pointer and the table entry are the same variable, so an assignment by
        // name can be read back through project.
        project.outdrive_var = insert_var(project, "@OUTDRIVE", kVarDrive, 0);
    }

    Variable& var(const char* name) { return *find_var(name); }

    // Offers the statement to assign as the compiler does; the result, and how the run stopped.
    int statement(const std::string& text, Stop* stop = nullptr) {
        next_case();
        open_script(text);
        int result = -1;
        // The first token is read inside the trap, so a mistake found while reading it is caught
        // as well. If the run stops, result keeps its -1.
        Stop s = stop_of([&] { result = assign(handle, project, token()); });
        // A caller that passes a Stop takes over the judgement. Without one, a stop is a test
        // failure; status -1 means that the run went on.
        if (stop)
            *stop = s;
        else
            EXPECT_EQ(s.status, -1) << text;
        return result;
    }
};

// A parenthesised value ends at its closing parenthesis: (2 + 3) * 9 stores 5 and leaves the rest
// unread. The row @N = @B relies on the 112 stored by the rows before it.
TEST_F(Assignment, NumbersAndBytes) {
    struct Case {
        const char* text;
        const char* name;
        int32_t value;
    };
    const Case cases[] = {
        {"@N = 42 ", "@N", 42},        {"@n = -5 ", "@N", -5},
        {"@N = (2 + 3) * 9", "@N", 5}, {"@N = @M", "@N", 70000},
        {"@B = 70000 ", "@B", 112},    {"@B = @M", "@B", 112},
        {"@N = @B", "@N", 112},        {"@N = 0x7FFFFFFF ", "@N", 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statement(c.text), 1) << c.text;
        const Variable& v = var(c.name);
        EXPECT_EQ(v.type == kVarByte ? v.char_value : v.int_value, c.value) << c.text;
    }
}

// A directory loses its drive letter and leading blanks, is cut at a blank or semicolon, is put in
// capitals and gets a backslash at both ends. An empty one becomes the root. The row with a null
// value goes to a string variable, which must keep its text unchanged.
TEST_F(Assignment, DirectoriesAreNormalised) {
    struct Case {
        const char* text;
        const char* value;
    };
    const Case cases[] = {
        {R"(@P = "c:\\work tools")", "\\WORK\\"},
        {R"(@P = "")", "\\"},
        {R"(@P = "  games;old")", "\\GAMES\\"},
        {R"(@P = "a\\b\\")", "\\A\\B\\"},
        {R"(@P = "\\x")", "\\X\\"},
        {R"(@P = "D:")", "\\"},
        {R"(@P = @T)", "\\FROM\\"},
        {R"(@STR = "Mixed Case")", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statement(c.text), 1) << c.text;
        if (c.value) {
            EXPECT_STREQ(var("@P").text, c.value) << c.text;
        }
    }
    EXPECT_STREQ(var("@STR").text, "Mixed Case");
    statement("@STR = @T");
    EXPECT_STREQ(var("@STR").text, "from @T");
    statement("@P = \"x\" @P = @P");
    EXPECT_STREQ(var("@P").text, "\\X\\");
}

TEST_F(Assignment, DrivesAndTheOutputDrive) {
    EXPECT_EQ(statement("@D = c"), 1);
    EXPECT_EQ(var("@D").char_value, 'C');
    // A number in parentheses is taken as a character code: 100 is 'd', which is stored as a
    // capital.
    statement("@D = (100)");
    EXPECT_EQ(var("@D").char_value, 'D');
    statement("@D = @E");
    EXPECT_EQ(var("@D").char_value, 'E');
    // The colon is not part of the letter: it stays for the next token.
    EXPECT_EQ(statement("@D = F: x"), 1);
    EXPECT_EQ(var("@D").char_value, 'F');
    EXPECT_EQ(token(), kTokColon);

    start_machine("ABC"); // (the virtual PC keeps Y: for the program's own directory)
    // The results fit a search downward from the wanted letter: X and E both end on C:, the
    // highest drive present. With just C: and D:, B finds nothing and ends on '@', the character
    // before 'A'.
    statement("@OUTDRIVE = X");
    EXPECT_EQ(project.outdrive_var->char_value, 'C');
    statement("@OUTDRIVE = @E");
    EXPECT_EQ(project.outdrive_var->char_value, 'C');
    statement("@D = Y");
    EXPECT_EQ(var("@D").char_value, 'Y') << "only the output drive moves";
    start_machine("CD");
    statement("@OUTDRIVE = B");
    EXPECT_EQ(project.outdrive_var->char_value, '@');
}

TEST_F(Assignment, ReadOnlyVariablesAndSimulation) {
    Stop s;
    statement("@RAMTOTAL = 1", &s);
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.lines, unexpected(1, "Setting read-only variable @RAMTOTAL"));
    // Simulation opens read-only variables that also carry kVarSimSettable. @RAMTOTAL has that
    // flag and can now be set; @TRUE lacks it and is still refused.
    find_var("SIMULATE")->int_value = 1;
    EXPECT_EQ(statement("@RAMTOTAL = 256 "), 1);
    EXPECT_EQ(var("@RAMTOTAL").int_value, 256);
    statement("@TRUE = 0 ", &s);
    EXPECT_EQ(s.lines, unexpected(1, "Setting read-only variable @TRUE"));

    // A built-in function runs before it is refused.
    register_builtin(project, "@FN", kVarInteger, counting_builtin);
    g_runs = 0;
    statement("@FN = 1 ", &s);
    EXPECT_EQ(g_runs, 1);
    EXPECT_EQ(s.lines, unexpected(1, "Setting read-only variable @FN"));
}

// A 0 must leave the script where it was, because the caller then offers the same token to other
// handlers. @If is a keyword, and n lacks the @ of a variable name.
TEST_F(Assignment, OnlyAssignmentsAreTaken) {
    EXPECT_EQ(statement("@N + 1"), 0);
    EXPECT_EQ(token(), kTokPlus) << "nothing was consumed";
    EXPECT_EQ(statement("@If = 1"), 0);
    EXPECT_EQ(statement("n = 1"), 0);
}

// An unknown name is reported differently by side: on the left as an illegal reference, on the
// right according to what the target type accepts. The lowest number allowed is -2147483647, one
// above the 32-bit minimum.
TEST_F(Assignment, MistakesStopTheRun) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"@NOSUCH = 1", error_lines("Illegal variable reference: \"@NOSUCH\"")},
        {"@N = \"x\"", unexpected(1, "Character '\"'in rvalue for @Integer assignment")},
        {"@N = @STR", expected(1, "An @Integer or @Byte type")},
        {"@N = @NOSUCH", expected(1, "An @Integer or @Byte type")},
        {"@N = @If", unexpected(1, "@IF")},
        {"@N = -2147483648 ",
         error_lines("-2147483648 is too low for @N -- number must be at least -2147483647")},
        {"@STR = @N", expected(1, "@QString type variable")},
        {"@STR = @NOSUCH", unexpected(1, "@NOSUCH")},
        {"@STR = 5", expected(1, "\"")},
        {"@P = @N", expected(1, "@Dir or @QString type variable")},
        {"@P = @If", unexpected(1, "@IF")},
        {"@D = @N", expected(1, "A drive variable")},
        {"@D = 5", expected(1, "A drive letter or a legal drive specifier")},
    };
    for (const Case& c : cases) {
        Stop s;
        statement(c.text, &s);
        EXPECT_EQ(s.status, 1) << c.text;
        EXPECT_EQ(s.lines, c.lines) << c.text;
    }
}

} // namespace
