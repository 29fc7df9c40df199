#include "codec/member_blocks.h"

#include "codec/crc.h"

#include <cstring>

std::vector<uint8_t> add_block_crcs(const uint8_t* payload, size_t size) {
    std::vector<uint8_t> out;
    out.reserve(stored_size_of(size));
    for (size_t at = 0; at < size; at += kMemberPayload) {
        const size_t n = size - at < kMemberPayload ? size - at : kMemberPayload;
        const uint16_t crc = crc16_update(kCrcStart, payload + at, n);
        out.insert(out.end(), payload + at, payload + at + n);
        out.push_back(static_cast<uint8_t>(crc >> 8));
        out.push_back(static_cast<uint8_t>(crc));
    }
    return out;
}

bool strip_block_crcs(uint8_t* data, size_t size, bool check, size_t& payload, size_t& bad_block) {
    size_t kept = 0;
    for (size_t at = 0, index = 0; at < size; at += kMemberBlock, ++index) {
        const size_t n = size - at < kMemberBlock ? size - at : kMemberBlock;
        if (n < 2 || (check && crc16_update(kCrcStart, data + at, n) != 0)) {
            bad_block = index;
            payload = kept;
            return false;
        }
        if (kept != at) std::memmove(data + kept, data + at, n - 2);
        kept += n - 2;
    }
    payload = kept;
    return true;
}

std::vector<uint8_t> member_stored_form(const uint8_t* stream, size_t size) {
    std::vector<uint8_t> payload(stream, stream + size);
    payload.push_back(0);
    return add_block_crcs(payload.data(), payload.size());
}
