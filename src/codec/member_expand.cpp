/*
 * Decodes a member held in memory and passes the output to a sink piece by piece. The decoder
 * pulls its input through pull_block, which checks a block before lending out its payload. Errors
 * come back two ways, in the decoder's state and in the bad flag of the BlockSource. Pieces
 * already given to the sink are not taken back when a later one fails.
 */
#include "codec/member_expand.h"

#include "codec/crc.h"
#include "codec/lh5.h"
#include "codec/member_blocks.h"

#include <algorithm>
#include <memory>

namespace {

// Hands out the payload of one block at a time, straight from the stored bytes, after its CRC.
struct BlockSource {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    size_t index = 0;
    bool end_given = false;
    bool bad = false;
};

bool pull_block(void* context, const uint8_t** data, size_t* size) {
    static const uint8_t end_of_input = 0xFF;
    BlockSource& s = *static_cast<BlockSource*>(context);
    while (s.at < s.size) {
        const size_t n = std::min(kMemberBlock, s.size - s.at);
        const uint8_t* block = s.data + s.at;
        if (n < 2 || crc16_update(kCrcStart, block, n) != 0) {
            // index has counted only the blocks before this one, which makes it the bad block's
            // number from 0.
            s.bad = true;
            return false;
        }
        s.at += n;
        ++s.index;
        if (n > 2) {
            *data = block;
            *size = n - 2;
            return true;
        }
    }
    if (s.end_given) return false;
    s.end_given = true;
    *data = &end_of_input;
    *size = 1;
    return true;
}

} // namespace

MemberExpand expand_member(const uint8_t* stored, size_t stored_size, uint32_t expanded_size, MemberSink sink,
                           void* context, size_t* bad_block) {
    auto buffers = std::make_unique<Lh5Buffers>();
    BlockSource source{stored, stored_size};
    Lh5Decoder d;
    lh5_start(d, buffers->tables(), ByteSource{pull_block, &source}, static_cast<uint32_t>(stored_size));
    for (uint32_t left = expanded_size; left > 0 && !d.in.failed;) {
        const uint32_t n = std::min<uint32_t>(left, kLh5WindowSize);
        const Lh5Status s = lh5_decode(d, n);
        if (s == Lh5Status::BadTable) return MemberExpand::BadTable;
        if (s == Lh5Status::CodeTooLong) return MemberExpand::CodeTooLong;
        if (s != Lh5Status::Ok || source.bad) break;
        // The pieces all lie in the same window, so the sink must use or copy one before it
        // returns; 20,000 bytes arrive as 8,192, 8,192 and 3,616.
        sink(context, buffers->window, n);
        left -= n;
    }
    // Asked before d.in.failed, so that a bad CRC is told apart from a stream that is too short.
    if (source.bad) {
        if (bad_block) *bad_block = source.index;
        return MemberExpand::BadBlock;
    }
    return d.in.failed ? MemberExpand::EndOfInput : MemberExpand::Ok;
}
