/*
 * Checks how h_read takes a library record's header from a file on drive C: and what it reports
 * when the header is damaged. Each test writes a good or altered copy of one example header to
 * LIB.RED, opens it and calls h_read, which returns 0 or 1. The fixture sends reports to the error
 * box, so the recorded key waits tell whether a message appeared and what it said. For ordinary
 * damage the caption argument decides that; an unknown record type is reported either way.
 */
#include "codec/library_record.h"

#include "press/dos_drive_c.h"
#include "press/h_read.h"
#include "ui/reports.h"
#include "ui/ui_capture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Offset 3 holds the header's length, 0x29 = 41. Sizes are stored low byte first: 57 at offset 8,
// 68 at offset 12. The closing CRC, 0x18 0xD0, is high byte first.
const uint8_t kExample[41] = {'R', 'R', 0x01, 0x29, 0x00, 0x20, 0x81, 0x20, 57, 0, 0,  0,    68,  0,
                              0,   0,   0xFF, 0xFF, 0xBA, 0x77, 0,    0,    1,  0, 11, 0,    '0', 0,
                              0,   0,   0,    0,    0,    0,    0,    0,    0,  0, 0,  0x18, 0xD0};

// Replaces one header byte unless offset is negative, leaving the closing CRC as it was. The 57
// filler bytes match the stored size, giving a 98-byte file.
std::vector<uint8_t> example(int offset = -1, uint8_t value = 0) {
    std::vector<uint8_t> v(kExample, kExample + 41);
    if (offset >= 0) v[offset] = value;
    v.resize(41 + 57, 0x5A);
    return v;
}

// As the run shows them: in the error box.
struct HRead : DriveC {
    void SetUp() override {
        DriveC::SetUp();
        start_ui();
        h_read_set_report(report_lines);
    }
    void TearDown() override {
        h_read_set_report(nullptr);
        DriveC::TearDown();
    }
};

TEST_F(HRead, ReadsTheExampleAndStandsAtTheData) {
    put("LIB.RED", example());
    const DosHandle h = open_read("C:\\LIB.RED");
    LibraryRecord r;
    ASSERT_EQ(h_read(h, r, "read_lib"), 0);
    EXPECT_EQ(position(h), 41u);
    EXPECT_STREQ(r.name, "0");
    EXPECT_EQ(r.stored_size, 57u);
    EXPECT_EQ(r.expanded_size, 68u);
    EXPECT_EQ(r.crc, 0x77BA);
    EXPECT_EQ(r.method, kMethodCompressed);
    EXPECT_TRUE(key_waits().empty());
    dos_close(h);
}

struct Damage {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<std::string> message; // with a caption; before "Operation aborted."
};

std::vector<Damage> damages() {
    // Ends after the name at offset 26 but short of the 41 bytes the header claims.
    std::vector<uint8_t> cut = example();
    cut.resize(30);
    return {
        {"no RR", example(0, 'X'), {"Corrupted library file - Could not find sub-file header."}},
        {"length 40", example(3, 40), {"Corrupted library file - Could not find sub-file header."}},
        {"end of file in the header",
         cut,
         {"Corrupted library file - The End Of File marker was encountered",
          "before it should have (the file is probably severely damaged)"}},
        {"CRC bytes low first",
         [] {
             std::vector<uint8_t> v = example(39, 0xD0);
             v[40] = 0x18;
             return v;
         }(),
         {"Corrupted library file header -- This compressed file",
          "is corrupted and unreadable beyond this point."}},
    };
}

TEST_F(HRead, WithoutCaptionFailsSilently) {
    std::vector<uint8_t> three(kExample, kExample + 3);
    std::vector<Damage> cases = damages();
    cases.push_back({"three bytes", three, {}});
    for (const Damage& d : cases) {
        put("LIB.RED", d.file);
        const DosHandle h = open_read("C:\\LIB.RED");
        LibraryRecord r;
        EXPECT_EQ(h_read(h, r, nullptr), 1) << d.name;
        // The name must be empty even where the file holds it whole, as in the CRC case.
        EXPECT_STREQ(r.name, "") << d.name;
        EXPECT_TRUE(key_waits().empty()) << d.name;
        dos_close(h);
    }
}

TEST_F(HRead, WithCaptionReportsInTheErrorBox) {
    for (const Damage& d : damages()) {
        // Starts afresh for each case, as exactly one key wait is expected below.
        start_ui();
        reset_codec_state();
        // Queued before the call, because the error box waits for a key inside h_read.
        push_keys({ui_keys::kEsc});
        put("LIB.RED", d.file);
        const DosHandle h = open_read("C:\\LIB.RED");
        LibraryRecord r;
        EXPECT_EQ(h_read(h, r, "read_lib 2"), 1) << d.name;
        dos_close(h);
        ASSERT_EQ(key_waits().size(), 1u) << d.name;
        std::vector<std::string> expected = d.message;
        for (const char* line : {"", "Operation aborted.", "", "read_lib 2", "Press the [Esc] key..."})
            expected.emplace_back(line);
        EXPECT_EQ(lines_at_wait(key_waits()[0], error_box), expected) << d.name;
    }
}

// An unknown record type is reported with or without a caption; the type and length were still read.
TEST_F(HRead, UnknownRecordTypeIsAlwaysReported) {
    push_keys({ui_keys::kEsc});
    // The stale CRC does not matter here: the type is what gets reported.
    put("LIB.RED", example(2, 7));
    const DosHandle h = open_read("C:\\LIB.RED");
    LibraryRecord r;
    EXPECT_EQ(h_read(h, r, nullptr), 1);
    dos_close(h);
    EXPECT_EQ(r.type, 7);
    EXPECT_EQ(r.header_length, 41);
    EXPECT_STREQ(r.name, "");
    ASSERT_EQ(key_waits().size(), 1u);
    // With no caption its row stays blank, hence two empty lines before the last.
    const std::vector<std::string> expected = {
        "Corrupted library file - Unknown record type 7.  This compressed",
        "file is unreadable beyond this point.",
        "",
        "Operation aborted.",
        "",
        "",
        "Press the [Esc] key..."};
    EXPECT_EQ(lines_at_wait(key_waits()[0], error_box), expected);
}

} // namespace
