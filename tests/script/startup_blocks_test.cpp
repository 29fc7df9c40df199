/*
 * Tests the blocks in which a script describes changes to the DOS startup files, and the splitter
 * that cuts a path list into directories. A script is compiled after a common project line, and
 * the result is read from the autoexec_changes and config_changes records of the project. Helpers
 * flatten the lists in those records into string vectors that can be compared at once. The
 * refusals compare the whole error box, so line numbers and wording are both fixed by the tests.
 */
#include "compiler_support.h"

#include "records/sysfile_changes.h"
#include "script/path_pieces.h"

namespace {

const std::string kProject = "@DefineProject @OutDrive = C @EndProject\r\n"; // line 2

// The array ends at a null pointer; list itself must not be null.
std::vector<std::string> texts(char* const* list) {
    std::vector<std::string> out;
    for (; *list; ++list) out.push_back(*list);
    return out;
}

// A SetVar as kind:NAME=node|node.
std::vector<std::string> set_vars(const SysFileChanges& c) {
    // The bar marks node borders, so a value split into C:\A|C:\B can be told from one kept whole
    // as C:\A;C:\B.
    std::vector<std::string> out;
    for (const SetVar* v = c.set_vars; v; v = v->next) {
        std::string s = std::string(keyword_text(v->kind)) + ":" + v->name + "=";
        for (const ValueNode* n = v->first; n; n = n->next) s += std::string(n->text) + (n->next ? "|" : "");
        out.push_back(s);
    }
    return out;
}

// Leading blanks and quotes are skipped and empty pieces vanish. A blank inside a piece ends it,
// and the rest up to the semicolon is lost: C:\MY DIR gives C:\MY.
TEST(PathPieces, SplitsAtSemicolonsAndDropsWhatIsNoPathCharacter) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {" C:\\BIN ; D:\\TOOLS ", {"C:\\BIN", "D:\\TOOLS"}},
        {"C:\\A;;;C:\\B;", {"C:\\A", "C:\\B"}},
        {"\"C:\\X\"", {"C:\\X"}},
        {"C:\\MY DIR;%WINDIR%\\{x}_`1'", {"C:\\MY", "%WINDIR%\\{x}_`1'"}},
        {"", {}},
        {" ; ; ", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        std::string piece;
        // next_piece moves the cursor past what it has used and returns false once no piece is
        // left, so an empty text gives no pieces.
        for (const char* cursor = c.text; next_piece(cursor, piece);) got.push_back(piece);
        EXPECT_EQ(got, c.pieces) << c.text;
    }
}

TEST_F(CompilerTest, StartupBlocksRecordTheChanges) {
    // The longest @Verbatim text accepted; 128 characters are refused in a later test.
    const std::string v127(127, 'x');
    // Backslashes are escaped twice, once for C++ and once for the script, so four here are one in
    // the value. The equals sign may be left out before a quoted string. The second @SetConfig
    // block replaces the first just as the second @SetAutoexec does, and @If is evaluated inside a
    // block.
    compile_clean(kProject +
                  "@SetAutoexec @Path \"C:\\\\OLD\" @EndAutoexec\r\n" // dropped by the next block
                  "@SetAutoexec\r\n"
                  "@Path = \" C:\\\\BIN ;; D:\\\\TOOLS \"\r\n"
                  "@Verbatim \"ECHO OFF\" @Verbatim = \"" +
                  v127 +
                  "\"\r\n"
                  "@SetAppend(\"LIB\", \"C:\\\\A;C:\\\\B\") @SetReplace(\"LIB\", \"C:\\\\A;C:\\\\B\")\r\n"
                  "@SetPrepend(\"INCLUDE\", \"C:\\\\INC\")\r\n"
                  "@Overwrite @Terse\r\n"
                  "@EndAutoexec\r\n"
                  "@SetConfig @Files = 20 @Device = \"C:\\\\OLD.SYS\" @EndConfig\r\n"
                  "@SetConfig @Buffers = 99 @LastDrive = p @Files = 255\r\n"
                  "@If (1 < 2) @Device = \"C:\\\\DOS\\\\HIMEM.SYS\" @EndIf @AskOverwrite @EndConfig\r\n");
    ASSERT_TRUE(project.autoexec_changes);
    const SysFileChanges& a = *project.autoexec_changes;
    EXPECT_EQ(texts(a.path_nodes), (std::vector<std::string>{"C:\\BIN", "D:\\TOOLS"}));
    EXPECT_EQ(texts(a.verbatim), (std::vector<std::string>{"ECHO OFF", v127}));
    // @SetAppend splits its value at semicolons into nodes, while @SetReplace keeps the same text
    // as a single node.
    EXPECT_EQ(set_vars(a),
              (std::vector<std::string>{"@SETAPPEND:LIB=C:\\A|C:\\B", "@SETREPLACE:LIB=C:\\A;C:\\B",
                                        "@SETPREPEND:INCLUDE=C:\\INC"}));
    EXPECT_EQ(a.mode, kTokOverwrite);
    // @Terse clears the verbose bit, which is set by default.
    EXPECT_EQ(a.flags & kChangesVerbose, 0);
    ASSERT_TRUE(project.config_changes);
    const SysFileChanges& c = *project.config_changes;
    // 255 comes from the second block; had the first survived, its 20 and OLD.SYS could show here
    // and in the devices.
    EXPECT_EQ(c.files, 255);
    EXPECT_EQ(c.buffers, 99);
    // The letter was written in lower case and is stored in upper case.
    EXPECT_EQ(c.lastdrive, 'P');
    EXPECT_EQ(texts(c.devices), (std::vector<std::string>{"C:\\DOS\\HIMEM.SYS"}));
    EXPECT_EQ(c.mode, kTokAskOverwrite);
    EXPECT_EQ(c.flags & kChangesVerbose, kChangesVerbose);
}

TEST_F(CompilerTest, StartupBlocksDefaultToTheScreenAndVerbose) {
    compile_clean(kProject + "@SetAutoexec @EndAutoexec\r\n@SetConfig @EndConfig\r\n");
    ASSERT_TRUE(project.autoexec_changes && project.config_changes);
    for (const SysFileChanges* c : {project.autoexec_changes, project.config_changes}) {
        EXPECT_EQ(c->mode, kTokScreenProto);
        // The whole flag word is compared, so no other bit may be set by default.
        EXPECT_EQ(c->flags, kChangesVerbose);
    }
}

TEST_F(CompilerTest, StartupBlocksRefuseWhatTheyCannotTake) {
    struct Case {
        std::string body;
        std::vector<std::string> lines;
    };
    const std::string a = "@SetAutoexec\r\n", c = "@SetConfig\r\n";
    // SET and PATH are caught in @Verbatim whatever their case. Each block refuses the other's
    // commands: @Files is unexpected in @SetAutoexec, and @Path in @SetConfig. The numeric cases
    // sit one step outside the limits, 7 against a minimum of 8 and 100 against a maximum of 99.
    const Case cases[] = {
        {a + "@Path \"C:\\\\A\"\r\n@Path \"C:\\\\B\"\r\n", error_lines("only 1 PATH command allowed")},
        {a + "@Path = 12\r\n", expected(4, "a PATH node")},
        {a + "@Path C:\\\\A\r\n", expected(4, "=")},
        {a + "@Verbatim =\r\n@EndAutoexec", expected(5, "a quoted text string")},
        {a + "@Verbatim \"set x=1\"\r\n",
         error_lines("Do not use @Verbatim for SET commands; use @SetReplace()")},
        {a + "@Verbatim \"Path c:\\\\\"\r\n", error_lines("Do not use @Verbatim for PATH commands; use @Path")},
        {a + "@SetAppend(\"path\", \"C:\\\\X\")\r\n",
         error_lines("Don't use an @Set... on the PATH variable; use @Path instead.")},
        {a + "@Files = 20\r\n", unexpected(4, "@FILES")},
        {a + "@Path \"C:\\\\A\"\r\n", unexpected(5, "end of file")},
        {c + "@Files = 7\r\n", error_lines("7 is too low for @Files -- number must be at least 8")},
        {c + "@Buffers = 100\r\n", error_lines("100 is too high for @Buffers -- number may be at most 99")},
        {c + "@LastDrive = 5\r\n", unexpected(4, "5 as a parameter to @LASTDRIVE")},
        {c + "@Device = C:\\\\X.SYS\r\n", expected(4, "a DEVICE name")},
        {c + "@Shell = \"C:\\\\COMMAND.COM\"\r\n", unexpected(4, "@SHELL")},
        {c + "@Path \"C:\\\\A\"\r\n", unexpected(4, "@PATH")},
    };
    for (const Case& k : cases) {
        next_run();
        Stop s = stop_of([&] { compile_script(kProject + k.body); });
        EXPECT_EQ(s.status, 1) << k.body;
        EXPECT_EQ(s.lines, k.lines) << k.body;
    }
}

// Too long a line is refused with a box of its own, and the block goes on without it.
TEST_F(CompilerTest, VerbatimOf128CharactersIsDroppedAfterItsBox) {
    Stop s = stop_of([&] {
        compile_script(kProject + "@SetAutoexec @Verbatim \"" + std::string(128, 'y') +
                       "\" @Verbatim \"CLS\" @EndAutoexec\r\n@Finish\r\n");
    });
    EXPECT_EQ(s.lines, (std::vector<std::string>{"@Verbatim string too long.", "",
                                                 "The string must be less than 128 characters long",
                                                 "(this is due to a limitation in the operating",
                                                 "system, not in PAKVERO).", "", "Press the [Esc] key..."}));
    ASSERT_TRUE(project.autoexec_changes);
    // The long string leaves no entry, and the command after it is still recorded.
    EXPECT_EQ(texts(project.autoexec_changes->verbatim), (std::vector<std::string>{"CLS"}));
}

TEST_F(CompilerTest, The255thVerbatimLineStopsTheRun) {
    std::string body = "@SetAutoexec\r\n";
    // The block is left open on purpose of the count: if the limit were not met by these 255
    // commands, the box would complain of the end of the file instead.
    for (int i = 0; i < 255; ++i) body += "@Verbatim \"REM " + std::to_string(i) + "\"\r\n";
    Stop s = stop_of([&] { compile_script(kProject + body); });
    EXPECT_EQ(s.lines, error_lines("only 255 @VERBATIM commands allowed"));
}

} // namespace
