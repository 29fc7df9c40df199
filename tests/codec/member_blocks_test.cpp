/*
 * Checks the stored form of a member, in which every block of up to 4,096 bytes ends in a two-byte
 * CRC of its payload. Payloads are given their CRCs, compared with the expected sizes and stripped
 * again in the same buffer. Flipped bytes and a block that is too short then show how stripping
 * reports a failure.
 */
#include "codec/member_blocks.h"

#include "codec/crc.h"

#include "codec/codec_samples.h"

#include <gtest/gtest.h>

namespace {

// A full block carries 4,094 payload bytes. For 4,984 the first block takes 4,094 and the second
// the other 890 plus 2 CRC bytes, so 4,096 + 892 = 4,988 are stored.
TEST(MemberBlocks, LayoutOfStoredSizes) {
    const struct {
        size_t payload, stored;
    } cases[] = {{0, 0}, {1, 3}, {55, 57}, {4094, 4096}, {4095, 4099}, {4984, 4988}, {8188, 8192}};
    for (const auto& c : cases) {
        EXPECT_EQ(stored_size_of(c.payload), c.stored) << c.payload;
        const std::vector<uint8_t> payload = samples::random_bytes(c.payload);
        std::vector<uint8_t> stored = add_block_crcs(payload.data(), payload.size());
        ASSERT_EQ(stored.size(), c.stored);
        for (size_t at = 0; at < stored.size(); at += kMemberBlock) {
            const size_t n = std::min(kMemberBlock, stored.size() - at);
            // Running the CRC over a block together with its own CRC bytes leaves 0, so no stored
            // value has to be picked out.
            EXPECT_EQ(crc16_update(kCrcStart, stored.data() + at, n), 0) << c.payload << " block at " << at;
        }
        size_t got = 0, bad = 0;
        ASSERT_TRUE(strip_block_crcs(stored.data(), stored.size(), true, got, bad));
        ASSERT_EQ(got, c.payload);
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), stored.begin()));
    }
}

// The 10,000 bytes are stored as 10,006, in blocks starting at 0, 4,096 and 8,192. Offset 4,095 is
// a CRC byte of block 0, and 9,000 lies in block 2, where got must be 2 * 4,094 = 8,188.
TEST(MemberBlocks, NamesTheBlockThatFails) {
    const std::vector<uint8_t> payload = samples::text(10000);
    const struct {
        size_t flip;
        size_t block;
    } cases[] = {{0, 0}, {4095, 0}, {4096, 1}, {9000, 2}};
    for (const auto& c : cases) {
        std::vector<uint8_t> stored = add_block_crcs(payload.data(), payload.size());
        stored[c.flip] ^= 0x10;
        size_t got = 0, bad = 99;
        EXPECT_FALSE(strip_block_crcs(stored.data(), stored.size(), true, got, bad)) << c.flip;
        EXPECT_EQ(bad, c.block) << c.flip;
        EXPECT_EQ(got, c.block * kMemberPayload);
        // Unchecked, the damage passes and only the CRC bytes go.
        stored = add_block_crcs(payload.data(), payload.size());
        stored[c.flip] ^= 0x10;
        EXPECT_TRUE(strip_block_crcs(stored.data(), stored.size(), false, got, bad));
        EXPECT_EQ(got, payload.size());
    }
}

// A last block of one byte cannot hold its CRC.
TEST(MemberBlocks, RefusesABlockTooShortForItsCrc) {
    std::vector<uint8_t> stored = add_block_crcs(samples::text(4094).data(), 4094);
    stored.push_back(0);
    size_t got = 0, bad = 0;
    // The refusal comes even with CRC checking off, because the length alone is wrong.
    EXPECT_FALSE(strip_block_crcs(stored.data(), stored.size(), false, got, bad));
    EXPECT_EQ(bad, 1u);
}

} // namespace
