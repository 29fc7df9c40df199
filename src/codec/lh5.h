// The -lh5- decoder: LZ77 over an 8,192-byte window, literals and match lengths in one Huffman alphabet,
// distance classes in a second, code lengths sent per block. Output goes into the window itself, from
// position 0 at every call, so that the window doubles as the output block.
#pragma once

#include "codec/bitreader.h"

#include <cstdint>
#include <vector>

constexpr int kLh5WindowSize = 8192;
constexpr int kLh5NC = 510; // 256 literals + 254 lengths (3 to 256)
constexpr int kLh5NP = 14;  // distance classes
constexpr int kLh5NT = 19;  // code-length code
constexpr int kLh5CBits = 9, kLh5PBits = 4, kLh5TBits = 5;
constexpr int kLh5CTableBits = 12, kLh5PTableBits = 8;

// The buffers; the installer takes them from the checked allocator, the tools from Lh5Buffers.
struct Lh5Tables {
    uint8_t* window;    // 8,192
    uint16_t* left;     // 1,019
    uint16_t* right;    // 1,019
    uint8_t* c_len;     // 510
    uint8_t* pt_len;    // 19
    uint16_t* c_table;  // 4,096
    uint16_t* pt_table; // 256
};

struct Lh5Buffers {
    uint8_t window[kLh5WindowSize];
    uint16_t left[1019], right[1019];
    uint8_t c_len[kLh5NC], pt_len[kLh5NT];
    uint16_t c_table[1 << kLh5CTableBits], pt_table[1 << kLh5PTableBits];
    Lh5Tables tables() { return {window, left, right, c_len, pt_len, c_table, pt_table}; }
};

enum class Lh5Status : uint8_t {
    Ok,
    BadTable,     // an incomplete or over-full code, or a count or symbol outside its alphabet
    CodeTooLong,  // a code length above 16
    SourceFailed, // the byte source gave up (it has said why)
};

struct Lh5Decoder {
    Lh5Tables t{};
    BitReader in;
    uint32_t block_left = 0; // symbols left in the Huffman block
    uint16_t match_left = 0; // a match cut short by the end of the last call
    uint16_t match_from = 0;
};

// The byte a match reads when it reaches back before the member's first byte, as LHA decoders assume.
constexpr uint8_t kLh5WindowFill = 0x20;

// Starts a member: a fresh bit reader (its first 16 bits taken), no block open, no match pending, and
// the window filled with kLh5WindowFill.
void lh5_start(Lh5Decoder& d, Lh5Tables tables, ByteSource source, uint32_t budget);

// Decodes count (1 to 8,192) bytes into window[0, count).
Lh5Status lh5_decode(Lh5Decoder& d, uint32_t count);

// Expands a whole stream held in memory, seeing its end as the installer does: one byte FFh past the
// data, then nothing (zero bits that no code may take). budget is the reader's byte budget, at least
// size + 2 for that end to be reached. out receives expanded_size bytes on success.
Lh5Status lh5_expand(const uint8_t* data, size_t size, uint32_t budget, uint32_t expanded_size,
                     std::vector<uint8_t>& out);
