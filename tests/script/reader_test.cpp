/*
 * Checks the character reader underneath the lexer: what readch delivers for line ends and
 * comments, how lines are counted, and how far characters can be pushed back. The tests share the
 * global script_reader, set up by open_script, and read through handle. Pushed-back characters are
 * delivered before new ones and affect both the line counter and the position told by reader_tell.
 * The last tests cover a comment that never closes and a failing disk read.
 */
#include "script/reader.h"
#include "script_support.h"

#include <string>

namespace {

class Reader : public ScriptTest {
  protected:
    // Everything readch delivers up to the end of input.
    std::string delivered(const std::string& text, int comments) {
        open_script(text);
        std::string out;
        for (int c; (c = readch(handle, comments)) != -1;) out += char(c);
        return out;
    }
};

TEST_F(Reader, DeliversLineEndsCommentsAndCtrlZ) {
    // With comments set to 1 they are removed, with 0 they pass through unchanged.
    struct Case {
        const char* text;
        int comments;
        const char* delivered;
    };
    const Case cases[] = {
        {"a\nb", 1, "a\n\rb"},
        {"a\r\nb", 1, "a\r\n\rb"},
        {"a/b", 1, "a/b"},
        {"a/b", 0, "a/b"},
        {"a//x\nb", 1, "a\n\rb"},
        {"a//x\nb", 0, "a//x\n\rb"},
        {"a//x", 1, "a"},
        {"/*c*/x", 1, " x"},
        {"/*c*/x", 0, "/*c*/x"},
        {"/* a /* b */x*/", 1, " x*/"}, // comments do not nest
        {"/*/ */x", 1, " x"},
        {"ab\x1A", 1, "ab"},
        {"a\x1A"
         "b",
         1,
         "a\x1A"
         "b"},
    };
    for (const Case& c : cases) EXPECT_EQ(delivered(c.text, c.comments), c.delivered) << c.text;
}

TEST_F(Reader, CountsLinesAndKnowsTheStartOfALine) {
    open_script("ab\r\n/* x\r\n y */ c\nd");
    EXPECT_EQ(script_reader.line, 1u);
    readch(handle, 1);
    EXPECT_EQ(script_reader.line_start, 1) << "letters leave the flag as it was";
    readch(handle, 1);
    EXPECT_EQ(readch(handle, 1), '\r');
    EXPECT_EQ(readch(handle, 1), '\n');
    EXPECT_EQ(script_reader.line, 2u);
    EXPECT_EQ(readch(handle, 1), '\r') << "re-read from the push-back store, not counted again";
    EXPECT_EQ(script_reader.line, 2u);
    // This space stands for the whole comment, which was read up to its end to produce it; that is
    // why the line is already 3.
    EXPECT_EQ(readch(handle, 1), ' ');
    EXPECT_EQ(script_reader.line, 3u) << "lines inside a comment count";
    EXPECT_EQ(script_reader.line_start, 0);
    // skip_white only looks: it returns 'c' and the next readch delivers it again.
    EXPECT_EQ(skip_white(handle), 'c');
    EXPECT_EQ(readch(handle, 1), 'c');
    EXPECT_EQ(readch(handle, 1), '\n');
    EXPECT_EQ(script_reader.line, 4u);
}

TEST_F(Reader, LookingAheadLeavesTheLineCounter) {
    open_script("x\r\n\r\n  /* c\r\n */ y\r\nz");
    readch(handle, 1);
    // Looking ahead passes three line breaks. The two before the comment are put back and counted
    // when they are read again, while the one inside the comment is used up, so the line goes from
    // 1 to 2 here and to 4 after skip_white.
    EXPECT_EQ(peek_next(handle), 'y');
    EXPECT_EQ(script_reader.line, 2u) << "only the comment's line break is behind";
    EXPECT_EQ(skip_white(handle), 'y');
    EXPECT_EQ(script_reader.line, 4u);
    readch(handle, 1);
    EXPECT_EQ(skip_white(handle), 'z');
    EXPECT_EQ(script_reader.line, 5u);
}

TEST_F(Reader, StopsAtTheAllowance) {
    open_script("0123456789");
    // The allowance limits how many characters are delivered: after four, readch reports the end
    // of input although six digits are left.
    script_reader.allowance = 4;
    std::string out;
    for (int c; (c = readch(handle, 0)) != -1;) out += char(c);
    EXPECT_EQ(out, "0123");
    EXPECT_EQ(reader_tell(handle), 4u);
}

TEST_F(Reader, TellsThePositionOfTheNextCharacter) {
    open_script(std::string(2000, 'x') + "tail");
    for (int i = 0; i < 1500; ++i) raw_readch(handle);
    EXPECT_EQ(reader_tell(handle), 1500u);
    // Each character pushed back moves the told position back by one, from 1500 to 1498.
    unreadch('x');
    unreadch('x');
    EXPECT_EQ(reader_tell(handle), 1498u);
    reader_reset();
    EXPECT_EQ(script_reader.line, 0u);
    EXPECT_EQ(script_reader.allowance, kResetAllowance);
    // The text has 2000 + 4 bytes, all of them already read from the file, so without the buffer
    // the position is the end of the file.
    EXPECT_EQ(reader_tell(handle), 2004u) << "after a reset the buffered bytes are gone";
}

TEST_F(Reader, PushBackHoldsTwoThousandNineHundredAndNinetyNine) {
    // unreadch fills the store one character at a time and unreadstr in one call. Both accept 2999
    // and stop the run at the next one, each with its own message.
    struct Case {
        void (*push)(int n);
        const char* message;
    };
    const Case cases[] = {
        {[](int n) {
             for (int i = 0; i < n; ++i) unreadch('a');
         },
         "Internal error: Unread too many characters in unreadch()"},
        {[](int n) { unreadstr(std::string(size_t(n), 'a').c_str()); },
         "Internal error: unread too many characters in unreadstr()"},
    };
    for (const Case& c : cases) {
        next_case();
        // The count below is exact, so the store has to be empty at this point.
        open_script("");
        c.push(2999);
        EXPECT_EQ(script_reader.pushed, 2999);
        Stop s = stop_of([&] { c.push(1); });
        EXPECT_EQ(s.status, 1);
        EXPECT_EQ(s.lines, error_lines(c.message));
    }
}

TEST_F(Reader, ACommentThatRunsToTheEndStopsTheRun) {
    open_script("x\r\n  /* open\r\n\r\n");
    readch(handle, 1);
    Stop s = stop_of([&] { skip_white(handle); });
    EXPECT_EQ(s.status, 1) << "ended through the termination notice";
    EXPECT_EQ(s.lines,
              (std::vector<std::string>{"A comment beginning on line 2", "swallowed the entire script file.",
                                        "Press the [Esc] key..."}));
}

TEST_F(Reader, AReadErrorAsksRetryOrAbort) {
    open_script("abc");
    // The read is made to fail by closing the handle first. The member is set to kNoHandle so that
    // it no longer names a closed handle.
    DosHandle closed = handle;
    dos_close(closed);
    handle = kNoHandle;
    Stop s;
    // 'a' chooses Abort, which ends the run with status 1.
    push_keys({'a', 0x1C0D});
    s.status = run_to_exit([&] { raw_readch(closed); });
    ASSERT_FALSE(key_waits().empty());
    std::vector<std::string> lines = lines_at_wait(key_waits()[0], retry_box);
    EXPECT_EQ(s.status, 1);
    ASSERT_GE(lines.size(), 8u);
    // Only the last seven lines are compared. The check for at least eight keeps this subtraction
    // in range and requires something above them, whose wording is left open.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 7, lines.end()),
              (std::vector<std::string>{"Unable to access disk drive.", "",
                                        "If you have removed or replaced the disk in this drive",
                                        "when this operation was started, then please replace it.",
                                        "Also, please make sure the disk drive door is shut.", "",
                                        "Do you want to Retry or Abort (R/A)?"}));
}

} // namespace
