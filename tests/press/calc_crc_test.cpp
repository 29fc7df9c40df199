/*
 * Compares the CRC of a stretch of a file, read through DOS on the scratch drive, with one folded
 * over the same bytes in memory. The call also hands back the buffer size and moves the file
 * position, so both are checked after it. The folding routine is then tried by itself.
 */
#include "codec/crc.h"

#include "codec/codec_samples.h"
#include "press/dos_drive_c.h"
#include "press/updcrc.h"

#include <gtest/gtest.h>

namespace {

using CalcCrc = DriveC;

// With no buffer of its own given it takes one of at most 30,720 bytes: 61,441 bytes are two full
// buffers and one byte.
TEST_F(CalcCrc, FoldsAStretchOfAFile) {
    const std::vector<uint8_t> data = samples::random_bytes(70000);
    put("DATA.BIN", data);
    // A size of 0 asks for a buffer, and the size taken comes back: 300 bytes need only 300.
    const struct {
        uint32_t skip, length;
        uint16_t buffer, buffer_after;
    } cases[] = {{0, 61441, 0, 30720}, {100, 61441, 0, 30720}, {0, 300, 0, 300}, {5, 5000, 1000, 1000}};
    for (const auto& c : cases) {
        const DosHandle h = open_read("C:\\DATA.BIN");
        uint32_t at = 0;
        dos_seek(h, static_cast<int32_t>(c.skip), kSeekSet, at);
        std::vector<uint8_t> own(c.buffer ? c.buffer : 1);
        uint16_t size = c.buffer;
        uint16_t crc = kCrcStart;
        EXPECT_EQ(calc_crc(crc, h, c.length, size, c.buffer ? own.data() : nullptr), 0);
        EXPECT_EQ(size, c.buffer_after);
        EXPECT_EQ(crc, crc16_update(kCrcStart, data.data() + c.skip, c.length)) << c.length;
        EXPECT_EQ(position(h), c.skip + c.length);
        dos_close(h);
    }
}

// With a 1,000-byte buffer, 2,500 comes short on a full piece (500 of 1,000, result 1), 1,800 on
// the last piece (500 of 800, result 2).
TEST_F(CalcCrc, ResultsForNothingAndForShortReads) {
    put("DATA.BIN", samples::text(1500));
    const struct {
        uint32_t length;
        int result;
    } cases[] = {{0, 255}, {2500, 1}, {1800, 2}, {1500, 0}};
    for (const auto& c : cases) {
        const DosHandle h = open_read("C:\\DATA.BIN");
        uint8_t buffer[1000];
        uint16_t size = sizeof buffer;
        uint16_t crc = 0x1234;
        EXPECT_EQ(calc_crc(crc, h, c.length, size, buffer), c.result) << c.length;
        if (c.result == 255) {
            EXPECT_EQ(crc, 0x1234);
        }
        dos_close(h);
    }
}

TEST_F(CalcCrc, UpdcrcFoldsLikeTheTable) {
    uint16_t crc = kCrcStart;
    updcrc(crc, "1234", 4);
    updcrc(crc, "56789", 5);
    // The well-known check value of 123456789: two calls fold as one would.
    EXPECT_EQ(crc, 0x29B1);
    updcrc(crc, "", 0);
    EXPECT_EQ(crc, 0x29B1);
}

} // namespace
