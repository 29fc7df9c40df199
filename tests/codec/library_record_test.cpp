/*
 * Checks the 41-byte record header in both directions against one sample header. The sample's
 * bytes pass the check and are decoded, and the decoded record is encoded again and must give the
 * same bytes. Altered copies of the sample show which verdict the check returns, and a name that
 * fills its field goes from record to bytes and back.
 */
#include "codec/library_record.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A 68-byte member named "0", compressed in 57 bytes, dated 1 April 1996, 04:00:00.
const uint8_t kExample[41] = {'R', 'R', 0x01, 0x29, 0x00, 0x20, 0x81, 0x20, 57, 0, 0,  0,    68,  0,
                              0,   0,   0xFF, 0xFF, 0xBA, 0x77, 0,    0,    1,  0, 11, 0,    '0', 0,
                              0,   0,   0,    0,    0,    0,    0,    0,    0,  0, 0,  0x18, 0xD0};

TEST(LibraryRecord, ParsesTheExampleHeader) {
    ASSERT_EQ(check_record_header(kExample), RecordCheck::Ok);
    LibraryRecord r;
    decode_record_header(kExample, r);
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(r.header_length, 41);
    EXPECT_EQ(r.time, 0x2000);
    EXPECT_EQ(r.date, 0x2081);
    EXPECT_EQ(r.stored_size, 57u);
    EXPECT_EQ(r.expanded_size, 68u);
    EXPECT_EQ(r.stored_crc, 0xFFFF);
    EXPECT_EQ(r.crc, 0x77BA);
    EXPECT_EQ(r.part, 0);
    EXPECT_EQ(r.part_flags, kPartEndsMember);
    EXPECT_EQ(r.method, kMethodCompressed);
    EXPECT_STREQ(r.name, "0");

    // Encoding must also restore the CRC at offsets 39 and 40, which none of the field
    // expectations above looks at.
    uint8_t again[41];
    encode_record_header(r, again);
    EXPECT_EQ(std::memcmp(again, kExample, 41), 0);
}

TEST(LibraryRecord, ChecksInOrderMagicLengthTypeCrc) {
    const struct {
        const char* name;
        int offset;
        uint8_t value;
        RecordCheck expected;
    } cases[] = {
        {"CRC bytes low first", 39, 0xD0, RecordCheck::BadCrc}, // with 40 set to 18h below
        {"one field changed", 12, 69, RecordCheck::BadCrc},
        {"magic", 1, 'r', RecordCheck::NotAHeader},
        {"header length", 3, 40, RecordCheck::NotAHeader},
        {"record type", 2, 2, RecordCheck::UnknownType},
    };
    // The CRC is not recomputed after a change, so the magic, length and type cases get their own
    // verdicts only because those checks come before the CRC.
    for (const auto& c : cases) {
        uint8_t raw[41];
        std::memcpy(raw, kExample, 41);
        raw[c.offset] = c.value;
        // The sample holds 18h, D0h at offsets 39 and 40; this completes the swap to D0h, 18h.
        if (c.offset == 39) raw[40] = 0x18;
        EXPECT_EQ(check_record_header(raw), c.expected) << c.name;
    }
}

// The name field runs from offset 26 to 38, so the thirteenth character, the last dot, lands at
// 38, directly before the CRC. The decoder has to supply the terminating zero itself.
TEST(LibraryRecord, NameOfThirteenCharactersHasNoRoomForAZero) {
    LibraryRecord r;
    r.type = kRecordMember;
    std::strcpy(r.name, "ABCDEFGH.TXT.");
    uint8_t raw[41];
    encode_record_header(r, raw);
    EXPECT_EQ(raw[38], '.');
    EXPECT_EQ(check_record_header(raw), RecordCheck::Ok);
    LibraryRecord back;
    decode_record_header(raw, back);
    EXPECT_STREQ(back.name, "ABCDEFGH.TXT.");
}

} // namespace
