/*
 * Tests how text values are read from a script: quoted strings, argument lists of built-in calls,
 * and file names. Each reader takes its characters from a script opened by open_script and
 * replaces @ references with the values of the variables the fixture inserts. Strings and
 * arguments call each other, since a string may hold a call whose arguments are strings, and the
 * text built so far waits in a shared save area of limited size. Mistakes end the run, so failing
 * reads go through stop_of, which captures the exit status and the box.
 */
#include "script/arguments.h"
#include "script/strings.h"
#include "script_support.h"

#include <cstring>
#include <string>

namespace {

class Strings : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // One variable of each kind the readers treat differently. The directories end in a
        // backslash so that joining them to a path can be checked.
        set_var_text(*insert_var(project, "@SUBDIR", kVarDir, 0), "\\TOOLS\\");
        set_var_text(*insert_var(project, "@ROOT", kVarDir, 0), "\\");
        set_var_text(*insert_var(project, "@NAME", kVarQString, 0), "Demo");
        insert_var(project, "@MINUS", kVarInteger, 0)->int_value = -5;
        insert_var(project, "@DRV", kVarDrive, 0)->char_value = 'D';
        insert_var(project, "@B", kVarByte, 0)->char_value = 'b';
    }

    // The string read from text, or the way the run stopped.
    std::string read_str(const std::string& text, Stop* stop = nullptr, int evaluate = 1) {
        // Without a stop pointer the read must succeed. If the run stops, get_str does not return
        // and the result stays empty, so failing cases look at the Stop instead.
        open_script(text);
        std::string result;
        Stop s = stop_of([&] {
            char* value = get_str(handle, project, evaluate);
            result = value;
        });
        if (stop)
            *stop = s;
        else
            EXPECT_EQ(s.status, -1) << text;
        return result;
    }
};

TEST_F(Strings, EscapesAndSubstitution) {
    struct Case {
        const char* text;
        const char* value;
    };
    // \x141 keeps 41, an A, and \X4a is J. A directory variable shares its backslashes with the
    // text around it and loses a trailing one. @! ends a name without adding a character, so
    // @NAME@!s gives Demos. Keywords are not variables and come back in upper case. A line feed in
    // the string is stored with a carriage return after it.
    const Case cases[] = {
        {R"("plain")", "plain"},
        {R"("a\tb\n\r\a\b")", "a\tb\n\r\a\b"},
        {R"("q\"q \@ \\")", "q\"q @ \\"},
        {R"("\x41\x141\X4a!")", "AAJ!"}, // only the last two digits count
        {R"("cut\x here")", "cut"},      // no digits: a zero byte ends the text
        {R"("C:\\@SUBDIR\\X.EXE")", "C:\\TOOLS\\X.EXE"},
        {R"("C:\\@ROOT\\X.EXE")", "C:\\X.EXE"},
        {R"("@SUBDIR")", "\\TOOLS"},
        {R"("[@MINUS] @NAME @DRV")", "[-5] Demo D"},
        {R"("@NAME@!s and @name")", "Demos and Demo"},
        {R"("a@!b")", "ab"},
        {R"("x@B y")", "x"}, // a byte variable ends the string's text
        {R"("@@ @If @Else@@")", "@ @IF @ELSE@"},
        {"\"two\r\nlines\"", "two\r\n\rlines"},
        {R"("/* kept */ // too")", "/* kept */ // too"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_str(c.text), c.value) << c.text;
}

TEST_F(Strings, CurrentDirectories) {
    // Maps D: as well; E: stays absent for the failure case below.
    start_machine("CD");
    ASSERT_EQ(dos_mkdir("C:\\WORK"), DosError::None);
    ASSERT_EQ(dos_chdir("C:\\WORK"), DosError::None);
    ASSERT_EQ(dos_mkdir("D:\\GAMES"), DosError::None);
    ASSERT_EQ(dos_chdir("D:\\GAMES"), DosError::None);
    // The raw strings need the delimiter x because the text itself contains a parenthesis followed
    // by a quote.
    EXPECT_EQ(read_str(R"x("@GetCwd()")x"), "\\WORK");
    EXPECT_EQ(read_str(R"x("C:\\@GetCwd()\\X")x"), "C:\\WORK\\X") << "the backslash is shared";
    // The drive letter may be bare or quoted, in either case. D: has its own current directory,
    // although C: remains the current drive.
    EXPECT_EQ(read_str(R"x("[@GetCwd(d)] [@GetCwd('D')]")x"), "[\\GAMES] [\\GAMES]");
    // Drives count from A: as 0, so 2 is C:.
    EXPECT_EQ(dos_get_drive(), 2) << "the current drive is back";
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"x("@GetCwd(5)")x", "Drive specified in @GetCwd() is not a valid drive"},
        {R"x("@GetCwd(E)")x", "Drive specified in @GetCwd() is not available"},
    };
    for (const Case& c : cases) {
        next_case();
        Stop s;
        read_str(c.text, &s);
        EXPECT_EQ(s.status, 1);
        EXPECT_EQ(s.lines, error_lines(c.message));
    }
    next_case();
    Stop s;
    read_str(R"x("@GetCwd")x", &s);
    EXPECT_EQ(s.lines, expected(1, "("));
}

TEST_F(Strings, WithEvaluationOffReferencesAreReadOver) {
    // With evaluation on, the unknown name would stop the run. Here it is skipped and adds
    // nothing, leaving the blanks on both sides, while @@ still gives one @.
    EXPECT_EQ(read_str(R"("a @NOSUCH b @@")", nullptr, 0), "a  b @");
}

TEST_F(Strings, MistakesStopTheRun) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"\r\n\"abc\\q\"", unexpected(2, "character following \\")},
        {"\"abc\r\n\r\n", unexpected(3, "Unterminated quoted string starting on line 1")},
        {"\"@NOSUCH\"", unexpected(1, "@NOSUCH")},
        {"abc", expected(1, "\"")},
        {"\"" + std::string(1500, 's') + "\"",
         error_lines("String starting on line 1 exceeds maximum length of 1500 bytes")},
    };
    for (const Case& c : cases) {
        next_case();
        Stop s;
        read_str(c.text, &s);
        EXPECT_EQ(s.status, 1) << c.text;
        EXPECT_EQ(s.lines, c.lines) << c.text;
    }
    // The longest string that fits; one character more is the failing case above.
    EXPECT_EQ(read_str("\"" + std::string(1499, 's') + "\"").size(), 1499u);
}

// @REC("text") returns its argument: nested calls read strings inside strings.
void rec_handler(Project& project, DosHandle handle, Variable& self) {
    char* text = nullptr;
    get_args(project, handle, {arg_text(text)});
    set_var_text(self, text);
    // The argument arrives in a block that the handler must free itself, after set_var_text has
    // used it.
    EMemFree(&text);
}

TEST_F(Strings, NestedReferencesKeepTheTextBuiltSoFar) {
    register_builtin(project, "@REC", kVarQString, rec_handler);
    EXPECT_EQ(read_str(R"("a@REC("b@REC("c")d")e")"), "abcde");
    // Each nesting level keeps the outer text in the save area, which has room for 1,500 bytes.
    std::string deep = "\"x\"";
    // Wraps from the inside outwards. Sixteen levels of 100 characters need at least 1,600 bytes,
    // more than the save area holds.
    for (int i = 0; i < 16; ++i) deep = "\"" + std::string(100, 'p') + "@REC(" + deep + ")\"";
    Stop s;
    read_str(deep, &s);
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.lines, error_lines("Exceeded maximum recursion space for argument processing"));
}

class Arguments : public Strings {
  protected:
    struct Result {
        int count = -1;
        // The presets differ from the values passed, so a slot that was left alone can be
        // recognised.
        int32_t a = 100, b = 200, c = 300;
        Stop stop;
    };
    // @F(a [, b, c]) with integer slots; the targets start preset.
    Result call(const std::string& args) {
        open_script(args);
        // get_args takes the call's name for its messages from token_text. No token was read here,
        // so the name is put there by hand, after the script is opened.
        std::strcpy(lexer.token_text, "@F");
        Result r;
        r.stop = stop_of([&] {
            // arg_optional is a marker and not a slot: the arguments after it may be missing, and
            // it is not included in the count.
            r.count =
                get_args(project, handle, {arg_long(r.a), arg_optional(), arg_long(r.b), arg_long(r.c)});
        });
        return r;
    }
};

TEST_F(Arguments, OptionalAndLeftOutArguments) {
    struct Case {
        const char* args;
        int count;
        int32_t a, b, c;
    };
    // The count covers the arguments given, not the highest position: (1,,3) returns 2 and leaves
    // b at 200. The last case works out -1 + 6 = 5, and 'a' becomes its code, 97.
    const Case cases[] = {
        {"(1)", 1, 1, 200, 300},       {"(1, 2)", 2, 1, 2, 300},  {"(1,,3)", 2, 1, 200, 3},
        {"( 4 , 5 , 6 )", 3, 4, 5, 6}, {"(1, 2,)", 2, 1, 2, 300}, {"(-1 + 2 * 3, 'a')", 2, 5, 97, 300},
    };
    for (const Case& c : cases) {
        Result r = call(c.args);
        EXPECT_EQ(r.stop.status, -1) << c.args;
        EXPECT_EQ(r.count, c.count) << c.args;
        EXPECT_EQ(r.a, c.a) << c.args;
        EXPECT_EQ(r.b, c.b) << c.args;
        EXPECT_EQ(r.c, c.c) << c.args;
    }
    // After the third slot only the closing parenthesis is accepted.
    Result r = call("(1, 2, 3, 4)");
    EXPECT_EQ(r.stop.status, 1);
    EXPECT_EQ(r.stop.lines, expected(1, ")"));
}

TEST_F(Arguments, SlotTypes) {
    uint8_t ch = 0;
    uint16_t word = 0;
    char* text = nullptr;
    // The slots refer to the variables above, so each successful read overwrites what an earlier
    // one stored.
    auto read = [&](const std::string& args, std::vector<ArgSlot> slots) {
        next_case();
        open_script(args);
        std::strcpy(lexer.token_text, "@G");
        return stop_of([&] { get_args(project, handle, slots.data(), slots.size()); });
    };
    EXPECT_EQ(read("(C, 65535, \"t @NAME\")", {arg_char(ch), arg_word(word), arg_text(text)}).status, -1);
    EXPECT_EQ(ch, 'C');
    EXPECT_EQ(word, 65535);
    EXPECT_STREQ(text, "t Demo");
    // Commas are optional where the argument ends by itself.
    EXPECT_EQ(read("(@DRV @NAME \"b\")", {arg_char(ch), arg_text(text), arg_text(text)}).status, -1);
    EXPECT_EQ(ch, 'D');
    // Both text slots name the same variable, so the later argument is the one that remains.
    EXPECT_STREQ(text, "b");

    struct Failure {
        const char* args;
        std::vector<ArgSlot> slots;
        std::vector<std::string> lines;
    };
    // Arguments are numbered from 1 in the messages. A line break in the expected text becomes a
    // separate box line through syntax_lines.
    const Failure failures[] = {
        {"(1, 65536)",
         {arg_word(word), arg_word(word)},
         unexpected(1, "Argument 2 in @G():\nInteger expression result 65536 out of range\nMust be between 0 "
                       "and 65535")},
        {"(-1)",
         {arg_word(word)},
         unexpected(
             1,
             "Argument 1 in @G():\nInteger expression result -1 out of range\nMust be between 0 and 65535")},
        {"(@MINUS)",
         {arg_char(ch)},
         expected(1, "Single letter or @Drive or @Byte variable\nfor argument 1 in @G()")},
        {"(5)", {arg_text(text)}, expected(1, "Quoted string or @QString variable for argument 1 in @G()")},
        {"(1, @DRV)",
         {arg_word(word), arg_text(text)},
         expected(1, "Unquoted string constant or @QString variable\nfor argument 2 in @G()")},
        {"1)", {arg_word(word)}, expected(1, "(")},
    };
    for (const Failure& f : failures) {
        Stop s = read(f.args, f.slots);
        EXPECT_EQ(s.status, 1) << f.args;
        EXPECT_EQ(s.lines, f.lines) << f.args;
    }
}

TEST_F(Strings, FileNames) {
    struct Case {
        const char* text;
        const char* name;
        int next; // the character left for the next reader
    };
    // Unlike a quoted string, a file name does not merge backslashes: the variable's closing one
    // and the one typed after it both stay. Writing @! in place of the second gives the single
    // backslash.
    const Case cases[] = {
        {"  c:\\dir\\File.TXT rest", "c:\\dir\\File.TXT", ' '},
        {"C:@SUBDIR\\X.EXE,", "C:\\TOOLS\\\\X.EXE", ','}, // appended unchanged
        {"C:@SUBDIR@!X.EXE", "C:\\TOOLS\\X.EXE", -1},
        {"NAME)", "NAME)", -1}, // a parenthesis is a legal name character
        {"A@@B\"", "A@B", '"'},
        {"*.?~^$&#!%'`{}_-", "*.?~^$&#!%'`{}_-", -1},
    };
    for (const Case& c : cases) {
        open_script(c.text);
        char* name = get_fname(project, handle, 1);
        EXPECT_STREQ(name, c.name) << c.text;
        // The character that ended the name must still be there for the next reader; -1 means the
        // script has ended.
        EXPECT_EQ(readch(handle, 1), c.next) << c.text;
    }
    struct Failure {
        std::string text;
        std::vector<std::string> lines;
    };
    // The keyword @IF, which a quoted string would copy, is refused here, as is an integer
    // variable. In the last case 255 characters and the 7 of @SUBDIR make 262, over the limit of
    // 260.
    const Failure failures[] = {
        {"  ,x", unexpected(1, "")},
        {"A@IF", unexpected(1, "@IF")},
        {"A@MINUS", unexpected(1, "@MINUS")},
        {"A@NOSUCH", unexpected(1, "@NOSUCH")},
        {std::string(255, 'N') + "@SUBDIR", error_lines("filename too long")},
    };
    for (const Failure& f : failures) {
        next_case();
        open_script(f.text);
        Stop s = stop_of([&] { get_fname(project, handle, 1); });
        EXPECT_EQ(s.status, 1) << f.text;
        EXPECT_EQ(s.lines, f.lines) << f.text;
    }
    // Typed characters past the limit do not stop the run: the name is cut at 260 and the 261st is
    // left unread.
    open_script(std::string(261, 'N'));
    EXPECT_EQ(std::string(get_fname(project, handle, 1)).size(), 260u);
    EXPECT_EQ(readch(handle, 1), 'N');
}

TEST(LegalNameChars, TheReadingSet) {
    std::string legal;
    for (int c = 1; c < 256; ++c)
        if (legal_fname_char(c)) legal += char(c);
    // Wildcards and parentheses count as legal. Blank, comma, semicolon, quote and all bytes above
    // 126 do not, so they end a name.
    EXPECT_EQ(legal, "!#$%&'()*-./0123456789:?@ABCDEFGHIJKLMNOPQRSTUVWXYZ\\^_`abcdefghijklmnopqrstuvwxyz{}~");
    EXPECT_FALSE(legal_fname_char(0));
    // readch gives -1 at the end of the script, so that value must end a name too.
    EXPECT_FALSE(legal_fname_char(-1));
}

} // namespace
