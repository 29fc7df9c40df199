#include "codec/huffman.h"

#include <algorithm>
#include <cstring>

namespace {

// count entries from at on, count a power of two and at a multiple of it: four at a time when it can.
inline void fill_entries(uint16_t* at, unsigned count, uint16_t entry) {
    if (count < 4) {
        for (unsigned i = 0; i < count; ++i) at[i] = entry;
        return;
    }
    const uint64_t four = entry * 0x0001000100010001ull;
    for (unsigned i = 0; i < count; i += 4) std::memcpy(at + i, &four, 8);
}

} // namespace

TableStatus make_table(int nchar, const uint8_t* lengths, int table_bits, uint16_t* table, uint16_t* left,
                       uint16_t* right) {
    unsigned count[17] = {};
    for (int i = 0; i < nchar; ++i) {
        if (lengths[i] > 16) return TableStatus::TooLong;
        ++count[lengths[i]];
    }
    // Codes as 16-bit left-aligned values; the sum is kept in 32 bits so that an over-full code is seen.
    uint32_t next[18];
    next[1] = 0;
    for (int i = 1; i <= 16; ++i) next[i + 1] = next[i] + (count[i] << (16 - i));
    if (next[17] != 0x10000) return TableStatus::Incomplete;

    const int size = 1 << table_bits;
    const int shift = 16 - table_bits;
    // Entries of the long codes are reached through the trees; clear them so that roots get made.
    std::fill(table + (next[table_bits + 1] >> shift), table + size, uint16_t{0});

    unsigned node = static_cast<unsigned>(nchar);
    for (int symbol = 0; symbol < nchar; ++symbol) {
        const unsigned len = lengths[symbol];
        if (len == 0) continue;
        const uint32_t code = next[len];
        next[len] += 1u << (16 - len);
        const uint16_t leaf = huf_entry(static_cast<unsigned>(symbol), len);
        if (static_cast<int>(len) <= table_bits) {
            fill_entries(table + (code >> shift), 1u << (table_bits - len), leaf);
            continue;
        }
        uint16_t* slot = &table[code >> shift];
        for (int depth = table_bits; depth < static_cast<int>(len); ++depth) {
            // Leaves of a built code have a length, so 0 is a free place.
            if (*slot != 0 && huf_number(*slot) < static_cast<unsigned>(nchar))
                return TableStatus::Incomplete; // not prefix-free
            if (*slot == 0) {
                if (node >= static_cast<unsigned>(kHufNodes)) return TableStatus::Incomplete;
                left[node] = right[node] = 0;
                *slot = huf_entry(node++, 0);
            }
            const unsigned at = huf_number(*slot);
            slot = ((code >> (15 - depth)) & 1) ? &right[at] : &left[at];
        }
        *slot = leaf;
    }
    return TableStatus::Ok;
}

void fill_single(uint16_t* table, int table_bits, unsigned symbol) {
    std::fill(table, table + (1 << table_bits), huf_entry(symbol, 0));
}
