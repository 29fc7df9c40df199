// The integrity layer around a compressed member: its stored bytes are blocks of 4,096 bytes (the last
// one shorter), each its payload followed by the payload's CRC, high byte first, so that the CRC of a
// whole block is 0. The payloads joined form the -lh5- stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kMemberBlock = 4096;
constexpr size_t kMemberPayload = kMemberBlock - 2;

// The stored form of a stream.
std::vector<uint8_t> add_block_crcs(const uint8_t* payload, size_t size);

// The stored form made as the payload comes: each whole block leaves with its CRC through sink.
class MemberBlockWriter {
  public:
    using Sink = void (*)(void* context, const uint8_t* bytes, size_t size);
    MemberBlockWriter(Sink sink, void* context) : sink_(sink), context_(context) {}
    void add(const uint8_t* payload, size_t size);
    // Sends the last, shorter block; the stored size sent in all.
    uint64_t finish();

  private:
    void send();
    Sink sink_;
    void* context_;
    uint8_t block_[kMemberBlock];
    size_t fill_ = 0;
    uint64_t sent_ = 0;
};

// The stored form of a compressed member as redlib writes it: the stream, ending with its last code
// bits, and the CRCs. Members made with one spare zero byte after the stream expand as well: the reader
// only fails a code that needs bits past the payload.
std::vector<uint8_t> member_stored_form(const uint8_t* stream, size_t size);

// Stored size of a payload of size bytes.
inline size_t stored_size_of(size_t payload) {
    return payload + 2 * ((payload + kMemberPayload - 1) / kMemberPayload);
}

// Checks every block of data (size bytes, starting at a block boundary) and closes the gaps that the
// CRCs leave, so that data begins with the payload; returns the payload's size. With checking off the
// CRCs are dropped unseen. A block whose CRC is not 0, or one too short to hold a CRC, makes it return
// false, with the index of that block in bad_block.
bool strip_block_crcs(uint8_t* data, size_t size, bool check, size_t& payload, size_t& bad_block);
