/*
 * Checks how a script is found inside an executable that was joined with it and a library. For a
 * joined file, the tests write image, size header, script and library to the scratch C: drive and
 * put the image length in the global slot. open_data then places the handle by that slot,
 * check_script_header reads the size line and bounds the script, and token() must stop at that
 * bound. The order matters: the slot is filled before open_data, and the header is checked before
 * the first token. Failures are judged by the exit status and the box captured by stop_of.
 */
#include "runtime/image_slots.h"
#include "script/script_file.h"
#include "script_support.h"
#include "ui/reports.h"

#include <cstring>
#include <string>

namespace {

// Expected when the header check meets the start of an executable, and also when 12345678.EXE or a
// null name cannot be opened.
const std::vector<std::string> kNotJoined = {"Before you run the self-extracting version of PAKVERO.EXE",
                                             "you must combine PAKVERO.EXE PAKVERO.DAT and a library file",
                                             "using BINDLER.EXE", "", "Press the [Esc] key..."};

class CombinedFile : public ScriptTest {
  protected:
    // The slot is global, so its text is copied at construction, before a test can change it, and
    // TearDown puts it back for later tests.
    std::string saved_length = image_length_slot.digits;
    void SetUp() override {
        ScriptTest::SetUp();
        // Must follow ScriptTest::SetUp, which releases every block and resets the script state.
        // open_data stores the drive letter here.
        project.indrive_var = insert_var(project, "@INDRIVE", kVarDrive, 0);
    }
    void TearDown() override {
        std::strcpy(image_length_slot.digits, saved_length.c_str());
        ScriptTest::TearDown();
    }

    // An image standing in for the executable (it begins with the ELF magic), the header line, the
    // script and a library.
    static std::string image() {
        // The literal is split after \x7F because a hex escape takes in every hex digit that
        // follows, E included. These 7 bytes and 93 zeros make an image of 100 bytes.
        return std::string("\x7F"
                           "ELF\x02\x01\x01",
                           7) +
               std::string(93, '\0');
    }
    // The line is 19 bytes while size has at most five digits: 12 for the keyword and blank, 5
    // digits, 2 for the line end.
    static std::string header(size_t size) {
        char line[32];
        std::snprintf(line, sizeof line, "@ScriptSize %05zu\n\r", size);
        return line;
    }
    void make_combined(const std::string& name, const std::string& script, const std::string& library) {
        // The size counts the header and the script but not the library, so a 42-byte script gives
        // 00061.
        write_file(name, image() + header(script.size() + 19) + script + library);
        std::snprintf(image_length_slot.digits, sizeof image_length_slot.digits, "%zu", image().size());
    }
};

TEST_F(CombinedFile, TheScriptEndsWhereTheLibraryBegins) {
    const std::string script = "@DefineProject /* open\r\n*/ word\r\n@Finish\r\n";
    make_combined("INSTALL.EXE", script, "RR\x01\x02 library words @Finish");
    handle = open_data(project, "C:\\INSTALL.EXE");
    EXPECT_EQ(project.indrive_var->char_value, 'C');
    EXPECT_STREQ(find_var("@SCRIPTFILE")->text, "C:\\INSTALL.EXE");
    EXPECT_EQ(reader_tell(handle), image().size());

    ScriptExtent extent = check_script_header(handle, project);
    EXPECT_EQ(extent.start, image().size());
    // With this 42-byte script the end is 100 + 19 + 42 = 161, the offset of the library's first
    // byte.
    EXPECT_EQ(extent.end, image().size() + 19 + script.size());
    // The header line is line 1.
    std::vector<std::pair<int, uint32_t>> codes;
    for (int code; (code = token()) != kTokEnd;) codes.push_back({code, script_reader.line});
    EXPECT_EQ(codes, (std::vector<std::pair<int, uint32_t>>{
                         {kTokDefineProject, 2}, {kTokWord, 3}, {kTokFinish, 4}}));
    uint32_t position = 0;
    dos_seek(handle, int32_t(extent.end), kSeekSet, position);
    char rr[2] = {};
    uint16_t done = 0;
    dos_read(handle, rr, 2, done);
    EXPECT_EQ(std::string(rr, 2), "RR");
}

TEST_F(CombinedFile, AScriptCutByItsSizeEndsInsideAComment) {
    const std::string script = "@DefineProject /* open\r\n";
    make_combined("INSTALL.EXE", script, "*/ @Finish");
    handle = open_data(project, "C:\\INSTALL.EXE");
    check_script_header(handle, project);
    EXPECT_EQ(token(), kTokDefineProject);
    Stop s = stop_of([&] { token(); });
    EXPECT_EQ(s.lines,
              (std::vector<std::string>{"A comment beginning on line 2", "swallowed the entire script file.",
                                        "Press the [Esc] key..."}));
}

TEST_F(CombinedFile, AnErrorOnTheFirstScriptLineReportsLine2) {
    make_combined("INSTALL.EXE", "junk\r\n", "");
    handle = open_data(project, "C:\\INSTALL.EXE");
    check_script_header(handle, project);
    token();
    Stop s = stop_of([] { syntax_unexpected("%s", lexer.token_text); });
    EXPECT_EQ(s.lines[0], "SCRIPT FILE: C:\\INSTALL.EXE LINE: 2 SYNTAX ERROR:");
}

TEST_F(CombinedFile, HeadersThatAreNotAScriptSize) {
    struct Case {
        std::string appended;
        // Null means the true image length, 100.
        const char* digits; // the image-length slot
        std::vector<std::string> lines;
        int status;
    };
    // The first case passes with a lower-case keyword and a size of 25, though only the 19 header
    // bytes follow the image. The negative size fails a lower bound of 0.
    const Case cases[] = {
        {"@scriptsize 00025\n\r", nullptr, {}, -1},
        {"", nullptr, {"This combined installation file is corrupted.", "Press the [Esc] key..."}, 1},
        {"Hello", nullptr, {"This combined installation file is corrupted.", "Press the [Esc] key..."}, 1},
        {"@ScriptSize -0001\n\r", nullptr, error_lines("-1 is too low for @CRC -- number must be at least 0"),
         1},
        // The slot was never filled in: the handle stands at the image itself.
        {"@ScriptSize 00019\n\r", "0", kNotJoined, 1},
    };
    for (const Case& c : cases) {
        next_case();
        write_file("INSTALL.EXE", image() + c.appended);
        std::strcpy(image_length_slot.digits, c.digits ? c.digits : std::to_string(image().size()).c_str());
        // The old handle is closed here because the assignment below overwrites its only copy.
        if (handle != kNoHandle) dos_close(handle);
        reader_prepare();
        handle = open_data(project, "C:\\INSTALL.EXE");
        Stop s = stop_of([&] { check_script_header(handle, project); });
        EXPECT_EQ(s.status, c.status) << c.appended;
        EXPECT_EQ(s.lines, c.lines) << c.appended;
    }
    // A DOS image where the script should begin.
    next_case();
    write_file("INSTALL.EXE", "MZ\x90\x00" + header(19));
    // With length 0 the check starts at the MZ signature, which must give the same box as the ELF
    // magic.
    std::strcpy(image_length_slot.digits, "0");
    dos_close(handle);
    reader_prepare();
    handle = open_data(project, "C:\\INSTALL.EXE");
    Stop s = stop_of([&] { check_script_header(handle, project); });
    EXPECT_EQ(s.lines, kNotJoined);
}

TEST_F(CombinedFile, FilesThatCannotBeOpened) {
    Stop s = stop_of([&] { open_data(project, "C:\\TOOLS\\12345678.EXE"); });
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.lines, kNotJoined);

    next_case();
    s = stop_of([&] { open_data(project, nullptr); }); // the name assumed in the current directory
    EXPECT_EQ(s.lines, kNotJoined);

    next_case();
    s = stop_of([&] { open_data(project, "C:\\MISSING.EXE"); });
    EXPECT_EQ(s.status, 1);
    ASSERT_GE(s.lines.size(), 4u);
    // Only the tail of the box is compared.
    EXPECT_EQ(std::vector<std::string>(s.lines.end() - 5, s.lines.end()),
              (std::vector<std::string>{"Unable to find the executable file C:12345678.EXE",
                                        "This self-extracting file requires that your DOS version",
                                        "be 3.0 or greater, or that the file be renamed to its",
                                        "original name of 12345678.EXE", "Press the [Esc] key..."}));
    ASSERT_FALSE(key_waits().empty());
    EXPECT_NE(key_waits()[0].rows[2].find("PAKVERO.EXE could not find the software you are installing."),
              std::string::npos);
}

} // namespace
