#include "engine/lh5.h"

#include "engine/huffman.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kMask = kLh5WindowSize - 1;

Lh5Status from_table(TableStatus s) {
    switch (s) {
    case TableStatus::Ok: return Lh5Status::Ok;
    case TableStatus::TooLong: return Lh5Status::CodeTooLong;
    default: return Lh5Status::BadTable;
    }
}

// A list of lengths in the 3-bit form: 0-6 as they are, 7 and up as 7 plus the count of 1 bits that
// follow (ended by a 0). After special lengths, 2 bits give a run of zero lengths. The result builds
// the table that serves the code-length code and the distance code in turn.
Lh5Status read_pt_len(Lh5Decoder& d, int nn, int nbit, int special) {
    BitReader& in = d.in;
    const unsigned n = bits_get(in, nbit);
    if (n == 0) {
        const unsigned c = bits_get(in, nbit);
        if (c >= static_cast<unsigned>(nn)) return Lh5Status::BadTable;
        std::fill(d.t.pt_len, d.t.pt_len + nn, uint8_t{0});
        fill_single(d.t.pt_table, kLh5PTableBits, c);
        return Lh5Status::Ok;
    }
    if (n > static_cast<unsigned>(nn)) return Lh5Status::BadTable;
    unsigned i = 0;
    while (i < n) {
        unsigned c = bits_peek(in, 3);
        if (c == 7) {
            // Further 1 bits, from bit 12 of the 16-bit look-ahead down; at most 13 of them.
            const uint32_t ahead = bits_peek(in, 16);
            for (uint32_t mask = 1u << 12; mask && (ahead & mask); mask >>= 1) ++c;
        }
        bits_consume(in, c < 7 ? 3 : static_cast<int>(c) - 3);
        d.t.pt_len[i++] = static_cast<uint8_t>(c);
        if (static_cast<int>(i) == special) {
            for (unsigned zeros = bits_get(in, 2); zeros > 0 && i < static_cast<unsigned>(nn); --zeros)
                d.t.pt_len[i++] = 0;
        }
    }
    std::fill(d.t.pt_len + i, d.t.pt_len + nn, uint8_t{0});
    return from_table(make_table(nn, d.t.pt_len, kLh5PTableBits, d.t.pt_table, d.t.left, d.t.right));
}

// The literal/length lengths, coded with the code-length code: 0 one zero, 1 a run of 3-18 zeros,
// 2 a run of 20-531 zeros, t from 3 a length of t - 2.
Lh5Status read_c_len(Lh5Decoder& d) {
    BitReader& in = d.in;
    const unsigned n = bits_get(in, kLh5CBits);
    if (n == 0) {
        const unsigned c = bits_get(in, kLh5CBits);
        if (c >= static_cast<unsigned>(kLh5NC)) return Lh5Status::BadTable;
        std::fill(d.t.c_len, d.t.c_len + kLh5NC, uint8_t{0});
        fill_single(d.t.c_table, kLh5CTableBits, c);
        return Lh5Status::Ok;
    }
    if (n > static_cast<unsigned>(kLh5NC)) return Lh5Status::BadTable;
    unsigned i = 0;
    while (i < n) {
        const unsigned c = huf_read(in, d.t.pt_table, kLh5PTableBits, d.t.left, d.t.right);
        if (c > 2) {
            d.t.c_len[i++] = static_cast<uint8_t>(c - 2);
            continue;
        }
        const unsigned run = c == 0 ? 1 : c == 1 ? bits_get(in, 4) + 3 : bits_get(in, kLh5CBits) + 20;
        if (i + run > static_cast<unsigned>(kLh5NC)) return Lh5Status::BadTable;
        std::fill(d.t.c_len + i, d.t.c_len + i + run, uint8_t{0});
        i += run;
    }
    std::fill(d.t.c_len + i, d.t.c_len + kLh5NC, uint8_t{0});
    return from_table(make_table(kLh5NC, d.t.c_len, kLh5CTableBits, d.t.c_table, d.t.left, d.t.right));
}

Lh5Status read_block(Lh5Decoder& d) {
    d.block_left = static_cast<uint16_t>(bits_get(d.in, 16));
    Lh5Status s = read_pt_len(d, kLh5NT, kLh5TBits, 3);
    if (s == Lh5Status::Ok) s = read_c_len(d);
    if (s == Lh5Status::Ok) s = read_pt_len(d, kLh5NP, kLh5PBits, -1);
    // A source that gave up did so before anything after it was read.
    return d.in.failed ? Lh5Status::SourceFailed : s;
}

// Copies count bytes inside the window, from from (modulo the window) to pos, one byte after another as
// the format defines it: a source that overlaps the bytes being written repeats them. pos + count never
// passes the window's end.
inline void copy_match(uint8_t* w, uint32_t pos, uint32_t from, uint32_t count) {
    uint8_t* dst = w + pos;
    if (from < pos) {
        const uint8_t* src = w + from;
        const uint32_t gap = pos - from;
        if (gap >= 8) {
            uint32_t i = 0;
            for (; i + 8 <= count; i += 8) std::memcpy(dst + i, src + i, 8);
            for (; i < count; ++i) dst[i] = src[i];
        } else if (gap == 1) {
            std::memset(dst, *src, count);
        } else {
            for (uint32_t i = 0; i < count; ++i) dst[i] = src[i];
        }
        return;
    }
    // From the previous block, which lies ahead of the bytes being written.
    if (from + count <= static_cast<uint32_t>(kLh5WindowSize)) {
        const uint8_t* src = w + from;
        uint32_t i = 0;
        for (; i + 8 <= count; i += 8) {
            uint64_t v;
            std::memcpy(&v, src + i, 8);
            std::memcpy(dst + i, &v, 8);
        }
        for (; i < count; ++i) dst[i] = src[i];
        return;
    }
    for (uint32_t i = 0; i < count; ++i) dst[i] = w[(from + i) & kMask];
}

} // namespace

void lh5_start(Lh5Decoder& d, Lh5Tables tables, ByteSource source, uint32_t budget) {
    d.t = tables;
    d.block_left = 0;
    d.match_left = 0;
    d.match_from = 0;
    std::memset(d.t.window, kLh5WindowFill, kLh5WindowSize);
    bits_start(d.in, source, budget);
}

Lh5Status lh5_decode(Lh5Decoder& d, uint32_t count) {
    uint8_t* const w = d.t.window;
    uint32_t pos = 0;
    if (d.match_left) {
        const uint32_t k = std::min<uint32_t>(d.match_left, count);
        copy_match(w, 0, d.match_from, k);
        d.match_from = static_cast<uint16_t>((d.match_from + k) & kMask);
        d.match_left = static_cast<uint16_t>(d.match_left - k);
        pos = k;
    }

    // The bit reader's state lives in locals here: the window's byte stores could alias it otherwise.
    BitReader& in = d.in;
    uint64_t bits = in.bits;
    int avail = in.avail;
    const uint8_t* next = in.next;
    const uint8_t* end = in.end;
    uint32_t budget = in.budget;
    uint16_t block_left = d.block_left;
    const uint16_t* const ct = d.t.c_table;
    const uint16_t* const pt = d.t.pt_table;
    const uint16_t* const left = d.t.left;
    const uint16_t* const right = d.t.right;

    auto spill = [&] {
        in.bits = bits;
        in.avail = avail;
        in.next = next;
        in.end = end;
        in.budget = budget;
    };
    auto reload = [&] {
        bits = in.bits;
        avail = in.avail;
        next = in.next;
        end = in.end;
        budget = in.budget;
    };
    // Keeps 16 bits ahead after every step, as the original reader did; only bytes already in hand are
    // taken in bulk.
    auto consume = [&](unsigned n) {
        bits <<= n;
        avail -= static_cast<int>(n);
        if (avail >= 16) return;
        if (end - next >= 8 && budget >= 8) {
            const int take = (64 - avail) >> 3;
            bits |= load_be64(next) >> avail;
            next += take;
            budget -= static_cast<uint32_t>(take);
            avail += take * 8;
        } else {
            spill();
            bits_fill(in, 16);
            reload();
        }
    };

    while (pos < count) {
        if (block_left == 0) {
            spill();
            const Lh5Status s = read_block(d);
            reload();
            if (s != Lh5Status::Ok) return s;
            block_left = d.block_left;
        }
        --block_left;
        uint16_t e = ct[bits >> (64 - kLh5CTableBits)];
        if (e & kHufNode) e = huf_walk(e, bits, 63 - kLh5CTableBits, left, right);
        consume(huf_length(e));
        const unsigned symbol = huf_symbol(e);
        if (symbol < 256) {
            w[pos++] = static_cast<uint8_t>(symbol);
            continue;
        }
        const uint32_t length = symbol - 253;
        uint16_t pe = pt[bits >> (64 - kLh5PTableBits)];
        if (pe & kHufNode) pe = huf_walk(pe, bits, 63 - kLh5PTableBits, left, right);
        consume(huf_length(pe));
        uint32_t distance = huf_symbol(pe);
        if (distance > 1) {
            const unsigned extra = distance - 1;
            distance = (1u << extra) + static_cast<uint32_t>(bits >> (64 - extra));
            consume(extra);
        }
        const uint32_t from = (pos - distance - 1) & kMask;
        const uint32_t k = std::min(length, count - pos);
        copy_match(w, pos, from, k);
        pos += k;
        if (k < length) {
            d.match_left = static_cast<uint16_t>(length - k);
            d.match_from = static_cast<uint16_t>((from + k) & kMask);
        }
    }
    spill();
    d.block_left = block_left;
    return in.failed ? Lh5Status::SourceFailed : Lh5Status::Ok;
}

namespace {

struct MemoryStream {
    const uint8_t* data;
    size_t size;
    int pulls = 0;
};

bool pull_memory(void* context, const uint8_t** data, size_t* size) {
    static const uint8_t end_of_input = 0xFF;
    MemoryStream& m = *static_cast<MemoryStream*>(context);
    switch (m.pulls++) {
    case 0:
        if (m.size > 0) {
            *data = m.data;
            *size = m.size;
            return true;
        }
        ++m.pulls;
        [[fallthrough]];
    case 1: *data = &end_of_input, *size = 1; return true;
    default: return false;
    }
}

} // namespace

Lh5Status lh5_expand(const uint8_t* data, size_t size, uint32_t budget, uint32_t expanded_size,
                     std::vector<uint8_t>& out) {
    auto buffers = std::make_unique<Lh5Buffers>();
    MemoryStream stream{data, size};
    Lh5Decoder d;
    lh5_start(d, buffers->tables(), ByteSource{pull_memory, &stream}, budget);
    out.clear();
    out.reserve(expanded_size);
    for (uint32_t left = expanded_size; left > 0;) {
        const uint32_t n = std::min<uint32_t>(left, kLh5WindowSize);
        const Lh5Status s = lh5_decode(d, n);
        if (s != Lh5Status::Ok) return s;
        out.insert(out.end(), buffers->window, buffers->window + n);
        left -= n;
    }
    return d.in.failed ? Lh5Status::SourceFailed : Lh5Status::Ok;
}
