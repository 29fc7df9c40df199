/*
 * Feeds error codes straight into the critical handler and the DOS error state, then reads them
 * back as text and flags. Three sources compete in last_error_text: a recorded critical error, the
 * last DOS error and a library error. A reading consumes the first two, while the library error
 * stays until it is set to zero. The tables behind the texts are checked separately, row by row.
 */
#include "platform/dos/dos.h"
#include "runtime/critical_error.h"
#include "runtime/error_tables.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

class ErrorText : public ::testing::Test {
  protected:
    void SetUp() override { forget(); }
    void TearDown() override { forget(); }
    // Clears the three sources one by one. The library error needs its explicit zero because a
    // reading leaves it in place, and it would then show up in a later test that expects no error.
    static void forget() {
        set_library_error(0);
        last_error_text(nullptr);
        dos_set_last_error(0);
    }
};

struct Read {
    std::string text; // "(none)" for null
    uint16_t flags;
};

Read read_error() {
    // The odd starting value shows that the flags are written even when there is no text: such a
    // reading must yield 0, not this marker.
    uint16_t flags = 0xDEAD;
    const char* text = last_error_text(&flags);
    // Copied into a string at once, so the result does not depend on what later readings do to the
    // returned pointer.
    return {text ? text : "(none)", flags};
}

// The low byte of the status word picks the drive, 0 for A: and 2 for C:, and 0x8000 marks a
// device. Of the critical code the low byte counts: 0x0A0C gives 0x0C, row 12, "General failure".
// While the DOS error is still 83 the critical text is given; a later code such as 5 replaces it.
TEST_F(ErrorText, EveryKindOfRecordedError) {
    struct Case {
        const char* what;
        bool critical;
        uint16_t status_word, critical_code; // when critical
        uint16_t dos_code;                   // the DOS error left after the handler
        const char* text;
        uint16_t flags;
    } cases[] = {
        {"DOS error with text", false, 0, 0, 3, "Path not found", 0x44},
        {"DOS error with the retry bit", false, 0, 0, 21, "Drive not ready", 0x25},
        {"DOS error without text", false, 0, 0, 40, "Unknown DOS error 40", 0x0110},
        {"last row of the table", false, 0, 0, 89, "Function not supported on network", 0x12},
        {"beyond the table", false, 0, 0, 90, "Unknown DOS error 90", 0x0110},
        {"no disk in A:", true, 0x0000, 2, 83, "Disk Error on Drive A: Drive not ready", 0x25},
        {"write-protected B:", true, 0x0101, 0, 83,
         "Disk Error on Drive B: Attempt to write on protected diskette", 0x25},
        {"code in the high byte ignored", true, 0x0002, 0x0A0C, 83, "Disk Error on Drive C: General failure",
         0x25},
        {"device error", true, 0x8000, 9, 83, "Device Error: Printer out of paper", 0x29},
        {"critical, then another DOS error", true, 0x0000, 2, 5, "Access denied", 0x21},
        {"critical, then an error without text", true, 0x0000, 2, 0, "Unknown DOS error 0", 0x0150},
        {"critical, then an error above 88", true, 0x0000, 2, 89, "(none)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.critical) {
            EXPECT_EQ(critical_error_handler(c.status_word, c.critical_code, nullptr), 3);
        }
        // Must follow the handler, which itself leaves 83 as the DOS error and would overwrite the
        // code of the row.
        dos_set_last_error(c.dos_code);
        Read r = read_error();
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.flags, c.flags);
        // Reading forgets the error.
        EXPECT_EQ(dos_last_error(), 0);
        Read again = read_error();
        EXPECT_EQ(again.text, "(none)");
        EXPECT_EQ(again.flags, 0);
    }
}

// The earlier error 2 is there to be replaced: the handler answers 3, the DOS reply for failing
// the call, and puts 83 in its place.
TEST_F(ErrorText, HandlerAnswersFailAndLeavesError83) {
    dos_set_last_error(2);
    EXPECT_EQ(critical_error_handler(0x0000, 2, nullptr), 3);
    EXPECT_EQ(dos_last_error(), 83);
    EXPECT_EQ(last_error_text(nullptr), std::string("Disk Error on Drive A: Drive not ready"));
    EXPECT_EQ(last_error_text(nullptr), nullptr);
}

TEST_F(ErrorText, LibraryErrorIsTheLastResortAndStays) {
    set_library_error(ENOENT);
    // The second pass proves that the reading did not consume the library error.
    for (int i = 0; i < 2; ++i) {
        Read r = read_error();
        EXPECT_EQ(r.text, std::strerror(ENOENT));
        EXPECT_EQ(r.flags, 0x10);
    }
    dos_set_last_error(4); // a DOS error still comes first
    EXPECT_EQ(read_error().text, "Too many files open");
}

// Tables are indexed by the code itself, while serial counts from one, so row 83 carries serial
// 84. A row inserted or dropped in the middle shifts those after it and fails here.
TEST(ErrorTables, RowsCarryTheirCodeAndTextFlag) {
    for (int code = 0; code < kDosErrorRows; ++code) {
        SCOPED_TRACE(code);
        const ErrorRow& row = kDosErrors[code];
        // Codes without a text: 0, 40 to 49 and 73 to 79. Their rows must carry the no-text flag
        // as well as a null pointer, and row 0 has a flag value of its own.
        bool textless = code == 0 || (code >= 40 && code <= 49) || (code >= 73 && code <= 79);
        EXPECT_EQ(row.serial, code + 1);
        EXPECT_EQ(row.text == nullptr, textless);
        EXPECT_EQ((row.flags & kErrorNoText) != 0, textless);
        if (textless) {
            EXPECT_EQ(row.flags, code == 0 ? 0x0150 : 0x0110);
        }
    }
    for (int code = 0; code < kCriticalErrorRows; ++code) {
        EXPECT_EQ(kCriticalErrors[code].serial, code + 1);
        EXPECT_NE(kCriticalErrors[code].text, nullptr);
    }
    EXPECT_STREQ(kDosErrors[83].text, "DOS device error (Failed Int 24H Critial Error)");
    EXPECT_STREQ(kCriticalErrors[12].text, "General failure");
}

} // namespace
