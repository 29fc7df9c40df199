/*
 * Checks crc16_update against published-style check values, against a slow bitwise computation of
 * the same CRC, and for the property that data followed by its own CRC comes out as 0. The running
 * value goes in and comes back as the result, so a long input can be folded in pieces.
 */
#include "codec/crc.h"

#include "codec/codec_samples.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The definition, one bit at a time.
uint16_t crc_by_bits(uint16_t crc, const uint8_t* p, size_t n) {
    while (n--) {
        // The byte enters at the top of the register, and the eight shifts below push it out
        // through bit 15.
        crc ^= static_cast<uint16_t>(*p++ << 8);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : crc << 1;
    }
    return crc;
}

TEST(Crc, KnownValues) {
    const struct {
        const char* text;
        uint16_t crc;
    } cases[] = {{"123456789", 0x29B1}, {"", 0xFFFF}, {"A", 0xB915}};
    for (const auto& c : cases)
        EXPECT_EQ(crc16_update(kCrcStart, c.text, std::strlen(c.text)), c.crc) << c.text;
}

TEST(Crc, WideTableMatchesTheBitwiseDefinitionAtEveryLengthAndSplit) {
    const std::vector<uint8_t> data = samples::random_bytes(300);
    // Multiples of 7 pass through every remainder modulo 8 and 16, so the tail after whole words
    // varies.
    for (size_t n = 0; n <= data.size(); n += 7) {
        const uint16_t expected = crc_by_bits(kCrcStart, data.data(), n);
        EXPECT_EQ(crc16_update(kCrcStart, data.data(), n), expected) << n;
        // A third, in fact: 7 bytes split into 2 and 5, and 0 into two empty pieces.
        const size_t half = n / 3;
        EXPECT_EQ(crc16_update(crc16_update(kCrcStart, data.data(), half), data.data() + half, n - half),
                  expected);
    }
}

// Data followed by its CRC high byte first checks out as 0; low byte first does not.
TEST(Crc, AppendedHighByteFirstGivesZero) {
    std::vector<uint8_t> data = samples::text(1000);
    const uint16_t crc = crc16_update(kCrcStart, data.data(), data.size());
    std::vector<uint8_t> high = data, low = data;
    // With 0x29B1 in the register, the byte 0x29 clears the high half, eight shifts leave 0xB100,
    // and the byte 0xB1 clears the rest.
    high.insert(high.end(), {static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)});
    low.insert(low.end(), {static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8)});
    EXPECT_EQ(crc16_update(kCrcStart, high.data(), high.size()), 0);
    EXPECT_NE(crc16_update(kCrcStart, low.data(), low.size()), 0);
}

} // namespace
