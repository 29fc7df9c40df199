// Canonical Huffman codes of -lh5-: lookup tables built from code lengths, with tree links for the codes
// longer than the table's index.
//
// A table entry (and a tree link) is either a leaf, the symbol in bits 0-9 and its code length in bits
// 10-14, or a tree node, bit 15 set and the node number in bits 0-9. Nodes are numbered from the
// alphabet's size upward; the literal/length tree and the other one share the two link arrays without
// overlap, since the smaller alphabets number their nodes below 510.
#pragma once

#include "engine/bitreader.h"

#include <cstdint>

constexpr int kHufNodes = 1019; // entries of each link array
constexpr uint16_t kHufNode = 0x8000;

enum class TableStatus : uint8_t {
    Ok,
    Incomplete, // the lengths do not describe a complete code ("Bad table")
    TooLong,    // a length above 16 ("internal error make_table")
};

inline uint16_t huf_leaf(unsigned symbol, unsigned length) {
    return static_cast<uint16_t>(symbol | (length << 10));
}
inline unsigned huf_symbol(uint16_t entry) {
    return entry & 0x3FF;
}
inline unsigned huf_length(uint16_t entry) {
    return (entry >> 10) & 0x1F;
}

// Builds table (2^table_bits entries) and the tree links from nchar code lengths. Refuses lengths above
// 16 and any code whose Kraft sum is not exactly one: an over-full code as well as an incomplete one,
// so that every entry and every link of a built table is filled and every walk ends within 16 bits.
TableStatus make_table(int nchar, const uint8_t* lengths, int table_bits, uint16_t* table, uint16_t* left,
                       uint16_t* right);

// A code of one symbol, sent as a count of 0: every entry is the symbol, and it costs no bits.
void fill_single(uint16_t* table, int table_bits, unsigned symbol);

// Follows the tree links below a node entry; bit is the position (63 down) in the look-ahead of the
// first bit after the table's index.
inline uint16_t huf_walk(uint16_t entry, uint64_t bits, int bit, const uint16_t* left,
                         const uint16_t* right) {
    // A built code never needs more than 16 bits; the bound only keeps a damaged table from looping.
    for (int guard = 0; (entry & kHufNode) && guard < 16; ++guard, --bit) {
        unsigned node = huf_symbol(entry);
        entry = ((bits >> bit) & 1) ? right[node] : left[node];
    }
    return (entry & kHufNode) ? huf_leaf(0, 0) : entry;
}

// Reads one symbol of a table with table_bits index bits; returns the symbol and consumes its code.
inline unsigned huf_read(BitReader& r, const uint16_t* table, int table_bits, const uint16_t* left,
                         const uint16_t* right) {
    uint16_t entry = table[bits_peek(r, table_bits)];
    if (entry & kHufNode) entry = huf_walk(entry, r.bits, 63 - table_bits, left, right);
    bits_consume(r, static_cast<int>(huf_length(entry)));
    return huf_symbol(entry);
}
