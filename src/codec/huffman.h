// Canonical Huffman codes of -lh5-: lookup tables built from code lengths, with tree links for the codes
// longer than the table's index.
//
// A table entry (and a tree link) holds a number in bits 0-10 and a length in bits 11-15. A number
// below the alphabet's size is a symbol, and the length is that of its code (0 for the one symbol of a
// code sent as a count of 0); a number from the alphabet's size up is a tree node, as in the original
// tables. The literal/length tree and the other one share the two link arrays without overlap, since
// the smaller alphabets number their nodes below 510. A literal's entry holds the byte itself in its
// low 8 bits and nothing in bits 8-10.
#pragma once

#include "codec/bitreader.h"

#include <cstdint>

constexpr int kHufNodes = 1019; // entries of each link array

enum class TableStatus : uint8_t {
    Ok,
    Incomplete, // the lengths do not describe a complete code ("Bad table")
    TooLong,    // a length above 16 ("internal error make_table")
};

inline uint16_t huf_entry(unsigned number, unsigned length) {
    return static_cast<uint16_t>(length << 11 | number);
}
inline unsigned huf_number(uint16_t entry) {
    return entry & 0x7FF;
}
inline unsigned huf_length(uint16_t entry) {
    return entry >> 11;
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
inline uint16_t huf_walk(uint16_t entry, uint64_t bits, int bit, unsigned nchar, const uint16_t* left,
                         const uint16_t* right) {
    // A built code never needs more than 16 bits; the bound only keeps a damaged table from looping.
    for (int guard = 0; huf_number(entry) >= nchar && guard < 16; ++guard, --bit) {
        const unsigned node = huf_number(entry);
        entry = ((bits >> bit) & 1) ? right[node] : left[node];
    }
    return huf_number(entry) >= nchar ? huf_entry(0, 0) : entry;
}

// Reads one symbol of a table with table_bits index bits; returns the symbol and consumes its code.
inline unsigned huf_read(BitReader& r, const uint16_t* table, int table_bits, unsigned nchar,
                         const uint16_t* left, const uint16_t* right) {
    uint16_t entry = table[bits_peek(r, table_bits)];
    if (huf_number(entry) >= nchar) entry = huf_walk(entry, r.bits, 63 - table_bits, nchar, left, right);
    bits_consume(r, static_cast<int>(huf_length(entry)));
    return huf_number(entry);
}
