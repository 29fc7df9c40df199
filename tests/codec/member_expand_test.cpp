#include "codec/member_expand.h"

#include "codec/crc.h"
#include "codec/lh5_encoder.h"
#include "codec/member_blocks.h"

#include "codec/codec_samples.h"

#include <gtest/gtest.h>

namespace {

void keep(void* context, const uint8_t* data, size_t size) {
    auto& v = *static_cast<std::vector<uint8_t>*>(context);
    v.insert(v.end(), data, data + size);
}

std::vector<uint8_t> member_of(const std::vector<uint8_t>& data) {
    const std::vector<uint8_t> stream = lh5_encode(data.data(), data.size());
    return member_stored_form(stream.data(), stream.size());
}

// A member whose stream fills its payload to the last byte, with no spare byte after it.
TEST(MemberExpand, AStreamThatEndsOnTheLastByteOfItsPayloadExpands) {
    const std::vector<uint8_t> data = samples::concat({samples::text(20000), samples::binary(7000)});
    const std::vector<uint8_t> stream = lh5_encode(data.data(), data.size());
    const std::vector<uint8_t> stored = add_block_crcs(stream.data(), stream.size());
    std::vector<uint8_t> out;
    EXPECT_EQ(expand_member(stored.data(), stored.size(), static_cast<uint32_t>(data.size()), keep, &out),
              MemberExpand::Ok);
    EXPECT_TRUE(out == data);
    // One byte of the stream less: the last codes have no bits.
    std::vector<uint8_t> cut = add_block_crcs(stream.data(), stream.size() - 1);
    out.clear();
    const MemberExpand r =
        expand_member(cut.data(), cut.size(), static_cast<uint32_t>(data.size()), keep, &out);
    EXPECT_TRUE(r != MemberExpand::Ok || out != data);
}

TEST(MemberExpand, GivesTheMemberPieceByPiece) {
    const std::vector<uint8_t> data = samples::concat({samples::text(30000), samples::binary(30000)});
    const std::vector<uint8_t> stored = member_of(data);
    std::vector<uint8_t> out;
    ASSERT_EQ(expand_member(stored.data(), stored.size(), static_cast<uint32_t>(data.size()), keep, &out),
              MemberExpand::Ok);
    EXPECT_TRUE(out == data);
}

// A member cut anywhere fails: in a block, that block's CRC; at a block's end, the stream runs out.
// (Cut to nothing it has no budget at all, and the reader gives zero bits as the original did.)
TEST(MemberExpand, EveryCutOfAMemberFails) {
    const std::vector<uint8_t> data = samples::concat({samples::text(8000), samples::random_bytes(9000)});
    const std::vector<uint8_t> stored = member_of(data);
    ASSERT_GT(stored.size(), 2 * kMemberBlock);
    for (size_t cut = 1; cut < stored.size(); ++cut) {
        std::vector<uint8_t> out;
        size_t bad = 99;
        const MemberExpand r =
            expand_member(stored.data(), cut, static_cast<uint32_t>(data.size()), keep, &out, &bad);
        if (cut % kMemberBlock == 0) {
            EXPECT_EQ(r, MemberExpand::EndOfInput) << cut;
        } else {
            EXPECT_NE(r, MemberExpand::Ok) << cut;
            if (r == MemberExpand::BadBlock) {
                EXPECT_EQ(bad, cut / kMemberBlock) << cut;
            }
        }
        EXPECT_LE(out.size(), data.size());
    }
}

} // namespace
