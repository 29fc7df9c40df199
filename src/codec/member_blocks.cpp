/*
 * Cuts a byte stream into blocks that each end in a CRC, and undoes that in place. The writer
 * gathers payload in block_ and sends each block as it fills; finish sends the remainder, so it
 * comes last. add_block_crcs runs that writer into a vector.
 */
#include "codec/member_blocks.h"

#include "codec/crc.h"

#include <algorithm>
#include <cstring>

// Needs fill_ to be at most kMemberPayload, so that the two CRC bytes still fit in block_.
void MemberBlockWriter::send() {
    const uint16_t crc = crc16_update(kCrcStart, block_, fill_);
    block_[fill_++] = static_cast<uint8_t>(crc >> 8);
    block_[fill_++] = static_cast<uint8_t>(crc);
    sink_(context_, block_, fill_);
    sent_ += fill_;
    fill_ = 0;
}

void MemberBlockWriter::add(const uint8_t* payload, size_t size) {
    while (size > 0) {
        const size_t n = std::min(size, kMemberPayload - fill_);
        std::memcpy(block_ + fill_, payload, n);
        fill_ += n;
        payload += n;
        size -= n;
        if (fill_ == kMemberPayload) send();
    }
}

uint64_t MemberBlockWriter::finish() {
    if (fill_ > 0) send();
    return sent_;
}

std::vector<uint8_t> add_block_crcs(const uint8_t* payload, size_t size) {
    std::vector<uint8_t> out;
    out.reserve(stored_size_of(size));
    MemberBlockWriter writer(
        [](void* context, const uint8_t* bytes, size_t n) {
            static_cast<std::vector<uint8_t>*>(context)->insert(
                static_cast<std::vector<uint8_t>*>(context)->end(), bytes, bytes + n);
        },
        &out);
    writer.add(payload, size);
    writer.finish();
    return out;
}

bool strip_block_crcs(uint8_t* data, size_t size, bool check, size_t& payload, size_t& bad_block) {
    size_t kept = 0;
    for (size_t at = 0, index = 0; at < size; at += kMemberBlock, ++index) {
        const size_t n = size - at < kMemberBlock ? size - at : kMemberBlock;
        // With 4,097 bytes and a good first block, the second has n = 1: the result is false,
        // bad_block 1, payload 4,094.
        if (n < 2 || (check && crc16_update(kCrcStart, data + at, n) != 0)) {
            bad_block = index;
            payload = kept;
            return false;
        }
        // kept trails at by only 2 bytes per block passed, so source and target overlap and memcpy
        // would not do.
        if (kept != at) std::memmove(data + kept, data + at, n - 2);
        kept += n - 2;
    }
    payload = kept;
    return true;
}

std::vector<uint8_t> member_stored_form(const uint8_t* stream, size_t size) {
    return add_block_crcs(stream, size);
}
